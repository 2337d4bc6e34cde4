// The numbers on the small model (Scene1) as the colouring screen shows them:
// read from the palette, following the selection and the painting, placed
// again only when the view or the colouring changes.

#include "ColouringFixture.h"

#include "colouring/PartNumbers.h"
#include "platform/3d/WorldLabels.h"

#include <map>
#include <set>

namespace ph::test {
namespace {

class PartNumbersTest : public ColouringFixture {
protected:
    void SetUp() override {
        ColouringFixture::SetUp();
        SeedDatabase("Scene1");
        Open("Scene1");
        h.Step();
        numbers = gm->object().Get<PartNumbers>();
        ASSERT_NE(numbers, nullptr);
    }
    // Part name → its numbers, as "number" or "number*" for an emphasised one.
    std::multimap<std::string, std::string> Shown() {
        std::multimap<std::string, std::string> shown;
        for (const PartNumber& n : numbers->shown()) {
            shown.emplace(n.part->object().name,
                          numbers->palette().numbers.at(n.colour) + (n.emphasised ? "*" : ""));
        }
        return shown;
    }
    std::string NumberOf(const std::string& material) {
        return ButtonFor(material)->GetFirstInChildren<Text>()->text;
    }

    PartNumbers* numbers = nullptr;
};

TEST_F(PartNumbersTest, EachUnpaintedPartShowsItsPaletteNumberAndThePaintedNone) {
    const std::string pink = NumberOf("PigPink");
    EXPECT_EQ(pink, "1");
    std::multimap<std::string, std::string> shown = Shown();
    // The body and head in full view; the eyes too small at the start's distance.
    EXPECT_EQ(shown.count("Body"), 1u);
    EXPECT_EQ(shown.find("Body")->second, pink);
    EXPECT_EQ(shown.count("Eyes"), 0u);
    // What the renderer is handed: one label for each number shown.
    WorldLabels* labels = gm->object().Get<WorldLabels>();
    ASSERT_NE(labels, nullptr);
    ASSERT_EQ(labels->labels.size(), numbers->shown().size());

    Select("PigPink");
    h.Step();
    shown = Shown();
    EXPECT_EQ(shown.find("Body")->second, pink + "*");
    for (const auto& [part, number] : shown) {
        EXPECT_EQ(number.back() == '*', number == pink + "*") << part;
    }
    TapPart("Body");
    h.Step();
    EXPECT_EQ(Shown().count("Body"), 0u);
    // The head's two colours, each with its number, stay.
    shown = Shown();
    auto [from, to] = shown.equal_range("Head");
    std::multiset<std::string> head;
    for (auto it = from; it != to; ++it) {
        head.insert(it->second);
    }
    EXPECT_EQ(head, (std::multiset<std::string>{pink + "*", NumberOf("Snout")}));
}

TEST_F(PartNumbersTest, AStillViewIsNotPlacedAgainAndATurnedOneIs) {
    const std::uint64_t placed = numbers->placements();
    h.Step(10);
    EXPECT_EQ(numbers->placements(), placed);
    h.engine.FindByTag("MainCamera")->transform.RotateAround({0, 0, 0}, kUp, 30.0f);
    h.Step();
    EXPECT_EQ(numbers->placements(), placed + 1);
}

} // namespace
} // namespace ph::test
