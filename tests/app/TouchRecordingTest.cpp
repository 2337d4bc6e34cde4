// Touch recordings read back exactly what was written, and a damaged file is
// refused with its name and line.

#include "app/TouchRecording.h"
#include "platform/core/Engine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <limits>

namespace ph::test {
namespace {

// Captures an engine's touches frame by frame, saves them as text, then loads them and feeds a
// second engine, which must show the same touches. Order matters in each frame: recording takes
// input, Step, then Capture, while replay takes Feed, then Step, since the step turns the fed
// input into touches. Frames count from 1. Load reports a bad file by throwing std::runtime_error.
TEST(TouchRecordingTest, ReadsBackTheTouchesOfEachFrameExactly) {
    TempDir dir;
    Engine engine;
    engine.screenSize = {540, 960};
    TouchRecording recording;
    // Six digits would turn 1055.6875 into 1055.69, another float. It also lies above the screen
    // height of 960, so the exact match below shows that positions are not clamped.
    const Vec2 odd(306.939361f, 1055.6875f); // not representable in six digits
    engine.input.PressFinger(4, odd);
    engine.Step(0.016f);
    recording.Capture(engine);
    engine.input.ReleaseFinger(4);
    engine.Step(0.016f);
    recording.Capture(engine);
    engine.Step(0.016f);
    recording.Capture(engine); // no touches: nothing recorded
    recording.Save(dir / "touches.txt");

    TouchRecording loaded = TouchRecording::Load(dir / "touches.txt");
    EXPECT_EQ(loaded.screenSize, Vec2(540, 960));
    // Three frames were captured, but the last one holding a touch is the second.
    EXPECT_EQ(loaded.lastFrame(), 2);
    Engine replay;
    loaded.Feed(replay, 1);
    replay.Step(0.016f);
    ASSERT_EQ(replay.input.touchCount(), 1);
    EXPECT_EQ(replay.input.GetTouch(0).fingerId, 4);
    EXPECT_EQ(replay.input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(replay.input.GetTouch(0).position, odd);
    loaded.Feed(replay, 2);
    replay.Step(0.016f);
    EXPECT_EQ(replay.input.GetTouch(0).phase, TouchPhase::Ended);
    // Frame 3 lies past the last recorded one; feeding it must work and leave no touch behind.
    loaded.Feed(replay, 3);
    replay.Step(0.016f);
    EXPECT_EQ(replay.input.touchCount(), 0);
}

// Subnormal coordinates are finite: written and read back exactly.
TEST(TouchRecordingTest, SubnormalCoordinatesReadBack) {
    TempDir dir;
    Engine engine;
    TouchRecording recording;
    // Both lie below the smallest normal float, about 1.18e-38. Functions such as strtof may
    // report a range error for them as they do for overflow, so a reader that refuses every range
    // error would fail here.
    const Vec2 tiny(std::numeric_limits<float>::denorm_min(), -1e-40f);
    engine.input.PressFinger(0, tiny);
    engine.Step(0.016f);
    recording.Capture(engine);
    recording.Save(dir / "touches.txt");

    Engine replay;
    TouchRecording::Load(dir / "touches.txt").Feed(replay, 1);
    replay.Step(0.016f);
    ASSERT_EQ(replay.input.touchCount(), 1);
    EXPECT_EQ(replay.input.GetTouch(0).position, tiny);
}

TEST(TouchRecordingTest, ADamagedFileNamesItsLine) {
    TempDir dir;
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c :
         {Case{"", "empty touch recording"}, Case{"hello\n", "line 1: not a touch recording"},
          Case{"paintedherd-touches 1\nframe 3 0 sideways 1 2 0 0\n",
               "line 2: expected \"frame N FINGER PHASE X Y DX DY\""},
          Case{"paintedherd-touches 1\nwobble\n", "line 2: unknown line"},
          // Numbers are whole words within range, never truncated or wrapped.
          Case{"paintedherd-touches 1\nframe 4294967296 0 began 1 2 0 0\n", "line 2: expected"},
          Case{"paintedherd-touches 1\nframe 2147483647 0 began 1 2 0 0\n", "line 2: expected"},
          Case{"paintedherd-touches 1\n\nframe 0 0 began 1 2 0 0\n", "line 3: expected"},
          Case{"paintedherd-touches 1\nframe 3x 0 began 1 2 0 0\n", "line 2: expected"},
          Case{"paintedherd-touches 1\nframe 3 0 began 1 2 0 0 junk\n", "line 2: expected"},
          Case{"paintedherd-touches 1\nframe 3 0 began nan 2 0 0\n", "line 2: expected"},
          Case{"paintedherd-touches 1\nframe 3 0 began 1e39 2 0 0\n", "line 2: expected"},
          Case{"paintedherd-touches 1\nframe 3 -1 began 1 2 0 0\n", "line 2: expected"},
          Case{"paintedherd-touches 1 2\n", "line 1: not a touch recording"},
          Case{"paintedherd-touches 1\nscreen 1080 1920 7\n", "line 2: expected \"screen"},
          Case{"paintedherd-touches 1\nscreen 0 1920\n", "line 2: expected \"screen"}}) {
        dir.Write("bad.txt", c.text);
        try {
            TouchRecording::Load(dir / "bad.txt");
            // Reached only if Load did not throw; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "loaded: " << c.text;
        } catch (const std::runtime_error& e) {
            std::string what = e.what();
            // The file's name and the message are searched for separately, as the temporary
            // directory's path differs between runs.
            EXPECT_NE(what.find("bad.txt"), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
    try {
        // On Linux a directory can be opened for reading and only the read fails, so without a
        // check of its own it could pass for an empty file.
        TouchRecording::Load(dir.path());
        ADD_FAILURE() << "loaded a directory";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), dir.path() + ": is a directory, not a touch recording");
    }
}

} // namespace
} // namespace ph::test
