// Scene objects: hierarchy, finding, transforms, clones and deferred removal.

#include "platform/core/CoreTestSupport.h"
#include "support/Harness.h"

#include <algorithm>
#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

namespace ph::test {
namespace {

// Small object trees are built through the engine, then checked for what searches find, where
// transforms land and which steps the behaviours get. Adding a behaviour to an active object loads
// it at once, while starts, updates and removals wait for h.Step. Recorder writes its steps to one
// journal shared by all its instances, so the order across objects can be compared as a single
// list. That journal outlives a Harness, and SetUp therefore empties it before each test.
class ObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTestTypes();
        Recorder::Journal().clear();
    }
    Harness h;
    // Bound to a member of h, so it must stay declared after h: members are initialised in the
    // order of their declaration.
    Engine& e = h.engine;
};

void ExpectNear(const Vec3& a, const Vec3& b) {
    // Allows 1e-4 on each axis, since turns by 90 degrees leave small rounding errors in float.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f))) << ToString(a) << " vs " << ToString(b);
}

TEST_F(ObjectsTest, TagSearchSkipsInactiveAndKeepsCreationOrder) {
    SceneObject* a = e.CreateObject("A");
    SceneObject* parent = e.CreateObject("Parent");
    SceneObject* b = e.CreateObject("B", parent);
    SceneObject* c = e.CreateObject("C");
    for (SceneObject* o : {a, b, c}) {
        o->tag = "T";
    }
    c->SetAsLastSibling();
    a->SetAsLastSibling(); // sibling order does not change the search order
    // B is found in its place although it is a child: the search covers all levels, not just the
    // top one.
    EXPECT_EQ(e.FindAllByTag("T"), (std::vector<SceneObject*>{a, b, c}));
    parent->Deactivate();
    EXPECT_FALSE(b->activeWithParents());
    // B's own switch stays on; it is inactive only through its parent, and that is enough to hide
    // it from searches.
    EXPECT_TRUE(b->activated());
    EXPECT_EQ(e.FindAllByTag("T"), (std::vector<SceneObject*>{a, c}));
    EXPECT_EQ(e.FindByTag("T"), a);
    EXPECT_EQ(e.FindByName("B"), nullptr);
    EXPECT_EQ(e.FindByName("C"), c);
    // Here the sibling order does count: C was moved to the end first, then A behind it, which
    // leaves Parent in front.
    EXPECT_EQ(e.roots(), (std::vector<SceneObject*>{parent, c, a}));
}

TEST_F(ObjectsTest, ComponentsInChildrenAreDepthFirstAndSkipInactiveSubtrees) {
    SceneObject* root = e.CreateObject("root");
    SceneObject* a = e.CreateObject("a", root);
    SceneObject* a1 = e.CreateObject("a1", a);
    SceneObject* b = e.CreateObject("b", root);
    for (SceneObject* o : {b, a1, root, a}) { // added out of order on purpose
        o->Add<Recorder>()->label = o->name;
    }
    auto labels = [](const std::vector<Recorder*>& list) {
        std::vector<std::string> out;
        for (Recorder* r : list) {
            out.push_back(r->label);
        }
        return out;
    };
    // The order follows the tree, with a1 before b because a's subtree is finished first. The
    // order in which the components were added has no effect.
    EXPECT_EQ(labels(root->GetInChildren<Recorder>()),
              (std::vector<std::string>{"root", "a", "a1", "b"}));
    a->Deactivate();
    // a1 is still activated itself but drops out with its parent; passing true, as below, brings
    // both back.
    EXPECT_EQ(labels(root->GetInChildren<Recorder>()), (std::vector<std::string>{"root", "b"}));
    EXPECT_EQ(labels(root->GetInChildren<Recorder>(true)),
              (std::vector<std::string>{"root", "a", "a1", "b"}));
}

TEST_F(ObjectsTest, ReparentKeepsWorldPlacementOrLocalValues) {
    SceneObject* p = e.CreateObject("p");
    p->transform.SetLocalPosition({10, 0, 0});
    p->transform.SetLocalRotation(AngleAxis(90, kUp));
    p->transform.SetLocalScale({2, 2, 2});
    SceneObject* kept = e.CreateObject("kept");
    kept->transform.SetLocalPosition({1, 2, 3});
    // Keeping the world placement means that the local values must change to make up for p's
    // offset, turn and scale of 2.
    kept->SetParent(p, true);
    ExpectNear(kept->transform.position(), {1, 2, 3});
    ExpectNear(kept->transform.worldScale(), {1, 1, 1});

    SceneObject* local = e.CreateObject("local");
    local->transform.SetLocalPosition({0, 0, 1});
    local->SetParent(p, false);
    // +z of a parent turned 90 degrees about +y points along +x (left-handed, y up).
    ExpectNear(local->transform.position(), {12, 0, 0});
    // local is already a child of p, so this would close a loop in the tree; it is refused with an
    // exception.
    EXPECT_THROW(p->SetParent(local), std::logic_error);
}

TEST_F(ObjectsTest, RotationsAboutPointsAndInLocalSpace) {
    SceneObject* cam = e.CreateObject("cam");
    cam->transform.SetLocalPosition({0, 5, -10});
    cam->transform.LookAt({0, 5, 0});
    ExpectNear(cam->transform.forward(), {0, 0, 1});
    cam->transform.RotateAround({0, 0, 0}, kUp, 90);
    ExpectNear(cam->transform.position(), {-10, 5, 0}); // same height, a quarter turn
    ExpectNear(cam->transform.forward(), {1, 0, 0});    // still looking at the pivot's axis

    SceneObject* model = e.CreateObject("model");
    model->transform.SetLocalRotation(AngleAxis(90, kRight));
    model->transform.Rotate(kUp, 90, Space::Self); // about its own up, which now is world +z
    // The first turn took its up to world +z and left its right at world +x. The second turns
    // forward onto its own right, hence (1, 0, 0) below.
    ExpectNear(model->transform.up(), {0, 0, 1});
    ExpectNear(model->transform.forward(), {1, 0, 0});
    model->transform.Translate({0, 1, 0}, Space::Self);
    // One unit along its own up is world +z; a move in world space would have ended at (0, 1, 0).
    ExpectNear(model->transform.position(), {0, 0, 1});
}

TEST_F(ObjectsTest, CloneCopiesTreeAndRemapsInternalReferences) {
    SceneObject* outside = e.CreateObject("outside");
    SceneObject* tmpl = e.CreateObject("tmpl");
    tmpl->tag = "Tmpl";
    tmpl->transform.SetLocalPosition({1, 0, 0});
    SceneObject* child = e.CreateObject("child", tmpl);
    auto* rootRec = tmpl->Add<Recorder>();
    rootRec->other = child;
    rootRec->label = "copy";
    child->Add<Recorder>()->other = outside;
    // Drops the load entries of the originals, so that the journal below shows the clones' alone.
    Recorder::Journal().clear();

    SceneObject* parent = e.CreateObject("parent");
    parent->transform.SetLocalPosition({0, 10, 0});
    SceneObject* clone = e.Clone(*tmpl, parent);
    ASSERT_EQ(clone->children().size(), 1u);
    SceneObject* clonedChild = clone->children()[0];
    // A reference to an object inside the copied tree must lead to its copy, or the clone would
    // act on the original's child. A reference that leads out of the tree is kept as it is.
    EXPECT_EQ(clone->Get<Recorder>()->other.get(), clonedChild);
    EXPECT_EQ(clonedChild->Get<Recorder>()->other.get(), outside);
    EXPECT_EQ(clone->tag, "Tmpl");
    ExpectNear(clone->transform.position(), {1, 10, 0}); // local placement kept
    EXPECT_EQ(rootRec->other.get(), child);              // the original is untouched
    // Clone loads the copies before it returns, parent first. The child has no label, so its entry
    // shows that the copy kept the object's name.
    EXPECT_EQ(Recorder::Journal(), (std::vector<std::string>{"copy:load", "child:load"}));

    SceneObject* placed = e.Clone(*tmpl, Vec3(5, 5, 5), AngleAxis(0, kUp));
    // The given position replaces the template's own (1, 0, 0) instead of being added to it.
    ExpectNear(placed->transform.position(), {5, 5, 5});
    SceneObject* top = e.Clone(*child);
    EXPECT_EQ(top->parent(), nullptr);
    // child has local position zero under tmpl at (1, 0, 0). Copying the local values would have
    // put the clone at the origin.
    ExpectNear(top->transform.position(), {1, 0, 0}); // world placement kept at the top level
}

TEST_F(ObjectsTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    SceneObject* a = e.CreateObject("a");
    a->tag = "X";
    SceneObject* kid = e.CreateObject("kid", a);
    ObjectRef ref = kid;
    e.Destroy(a);
    EXPECT_EQ(e.FindByTag("X"), a); // still there until the frame ends
    // The whole subtree is marked at once, although it can still be found until the frame ends.
    EXPECT_TRUE(kid->pendingDestroy());
    h.Step();
    EXPECT_EQ(e.FindByTag("X"), nullptr);
    // The reference turns empty by itself when its object goes, so holders can test it instead of
    // keeping a dangling pointer.
    EXPECT_FALSE(ref);
    EXPECT_TRUE(e.roots().empty());
}

TEST_F(ObjectsTest, FrameLoopOrderAndLateClones) {
    SceneObject* a = e.CreateObject("a");
    a->Add<Recorder>();
    SceneObject* b = e.CreateObject("b");
    b->Add<Recorder>();
    h.Step();
    SceneObject* late = e.CreateObject("late");
    late->Add<Recorder>();
    h.Step();
    // In the first frame both objects start before either updates. late loads when its Recorder is
    // added, between the frames, then starts ahead of all updates of the second frame and updates
    // last, in creation order.
    EXPECT_EQ(Recorder::Journal(),
              (std::vector<std::string>{"a:load", "b:load", "a:start", "b:start", "a:update",
                                        "b:update", "late:load", "late:start", "a:update",
                                        "b:update", "late:update"}));
}

TEST_F(ObjectsTest, AThrowingStepIsLoggedAndEndsOnlyItself) {
    SceneObject* bad = e.CreateObject("Bad");
    bad->Add<Thrower>();
    SceneObject* good = e.CreateObject("good");
    good->Add<Recorder>();
    h.Step(2);
    EXPECT_TRUE(h.Logged("Thrower on 'Bad': OnUpdate failed: boom"));
    // Bad comes first and throws in both frames, yet good still gets both of its updates.
    EXPECT_EQ(std::count(Recorder::Journal().begin(), Recorder::Journal().end(), "good:update"), 2);
}

TEST_F(ObjectsTest, ActivatingAnObjectLoadsItsBehaviours) {
    SceneObject* o = e.CreateObject("o");
    o->Deactivate();
    o->Add<Recorder>();
    h.Step();
    // Adding a behaviour to an inactive object does not load it, and a frame passes it by.
    EXPECT_TRUE(Recorder::Journal().empty());
    o->Activate();
    h.Step();
    // Once the object is active, a single frame is enough to have it loaded, started and updated,
    // in that order.
    EXPECT_EQ(Recorder::Journal(), (std::vector<std::string>{"o:load", "o:start", "o:update"}));
}

} // namespace
} // namespace ph::test
