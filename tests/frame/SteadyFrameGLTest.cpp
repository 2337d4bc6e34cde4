// Steady frames drawn allocate nothing either: the game stepped and drawn
// offscreen by the renderer, once the screen has settled, makes no heap
// allocation of its own (the GL driver's C allocations are not counted: this
// program replaces operator new only, see support/CountingAllocator.h).

#include "backend/gl/GlRenderer.h"
#include "backend/gl/RenderTarget.h"
#include "backend/sdl/Window.h"
#include "database/GameDatabase.h"
#include "platform/ads/AdProvider.h"
#include "platform/storage/KeyValueStore.h"
#include "support/CountingAllocator.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#ifndef PH_FONT_FILE
#define PH_FONT_FILE "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
#endif

namespace ph::test {
namespace {

// An advert that stays on screen, its countdown held (a label whose text
// changes is laid out again, which allocates).
class StillAdvert : public AdProvider {
public:
    void Initialize(std::function<void()> onComplete) override {
        if (onComplete) {
            onComplete();
        }
    }
    void Load(std::shared_ptr<Advert>) override {}
    void Show(std::shared_ptr<Advert>) override {}
    std::optional<AdOnScreen> OnScreen() const override { return advert; }
    bool Showing() const override { return true; }
    bool ReadOnScreen(AdOnScreen& out) const override {
        out = advert;
        return true;
    }

    AdOnScreen advert{
        AdKind::Rewarded, "Paint the whole herd next!", "Sprites/NoSuchPicture", 600, 0, false};
};

class SteadyDrawnFrameTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;

    static void SetUpTestSuite() {
        if (!window_) {
            WindowSettings settings;
            settings.hidden = true;
            settings.width = kWidth;
            settings.height = kHeight;
            window_ = new Window(settings);
        }
    }

    void SetUp() override {
        KeyValueStore::SetInt(std::string(GameDatabase::kGuideKey), 3);
        h.engine.screenSize = Vec2(kWidth, kHeight);
        renderer = std::make_unique<GlRenderer>(PH_FONT_FILE);
        target.Resize(kWidth, kHeight);
    }

    void Frame() {
        h.Step();
        renderer->Draw(h.engine, target.framebuffer(), kWidth, kHeight);
        glFinish();
    }
    // Allocations made by `frames` frames; with PH_TRACE_ALLOCATIONS set, the
    // call stacks of those of the first frame that allocates are written out.
    std::size_t AllocationsOver(int frames) {
        bool trace = std::getenv("PH_TRACE_ALLOCATIONS") != nullptr;
        std::size_t total = 0;
        for (int i = 0; i < frames; ++i) {
            CountingAllocator::Reset();
            CountingAllocator::Trace(trace);
            Frame();
            CountingAllocator::Trace(false);
            std::size_t made = CountingAllocator::Count();
            trace = trace && made == 0;
            total += made;
        }
        return total;
    }

    GameHarness h;
    std::unique_ptr<GlRenderer> renderer;
    RenderTarget target;

private:
    // Lives for the whole process: SDL and the GL context go with it.
    static inline Window* window_ = nullptr;
};

TEST_F(SteadyDrawnFrameTest, TheLargeSceneAtRest) {
    GameDatabase::PrepareScene("Scene6");
    h.Open("Scene6");
    for (int i = 0; i < 120; ++i) {
        Frame();
    }
    EXPECT_EQ(AllocationsOver(30), 0u);
    EXPECT_GT(renderer->world().trianglesDrawn(), 0u);
    EXPECT_GT(renderer->ui().quadsDrawn(), 0u);
}

// An advert over the scene: its picture (one the content lacks, so the
// stand-in), its title and its countdown.
TEST_F(SteadyDrawnFrameTest, AnAdvertOverTheLargeScene) {
    GameDatabase::PrepareScene("Scene6");
    h.Open("Scene6");
    AdProvider::Set(std::make_unique<StillAdvert>());
    for (int i = 0; i < 120; ++i) {
        Frame();
    }
    ASSERT_TRUE(AdProvider::Current().Showing());
    EXPECT_EQ(AllocationsOver(30), 0u);
    AdProvider::Set(nullptr);
}

} // namespace
} // namespace ph::test
