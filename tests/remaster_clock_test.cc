// The remastered view's clock against the exact run's frames: T is each
// frame's counter at the moment it was due and moves evenly between them,
// it is past 1551 by the time the program's final refresh is due (where the
// exact run ends) and starts again with a looping run's next pass, and a
// stalled or unpaced emulation holds it back rather than letting it run
// ahead or go back.
#include "screen/remaster_clock.h"

#include <gtest/gtest.h>

#include "driver/demo.h"
#include "machine/virtual_pc.h"

namespace cloudplane {
namespace {

constexpr double kFps = kVgaRefreshHz;

// Refresh n of the paced run is due n / fps after the first frame.
double Due(std::int32_t counter) { return 100.0 + (counter - kFirstFrame) / kFps; }

TEST(RemasterClockTest, FollowsTheFramesAndEndsWithTheRun) {
  RemasterClock clock(kFps);
  EXPECT_FALSE(clock.Started());
  for (std::int32_t counter = kFirstFrame; counter <= kLastFrame; ++counter) {
    clock.FrameShown(counter, Due(counter));
    const double atFrame = clock.CounterAt(Due(counter));
    ASSERT_NEAR(atFrame, counter, 1e-9);
    ASSERT_FALSE(RemasterRunEnded(atFrame));
    ASSERT_NEAR(clock.CounterAt(Due(counter) + 0.25 / kFps), counter + 0.25, 1e-6);
    ASSERT_NEAR(clock.CounterAt(Due(counter) + 0.75 / kFps), counter + 0.75, 1e-6);
  }
  EXPECT_TRUE(clock.Started());
  // The program's last refresh, after frame 1551, is due a period later: T
  // is a whole frame past 1551 then.
  EXPECT_NEAR(clock.CounterAt(Due(kLastFrame) + 1 / kFps), kLastFrame + 1, 1e-6);
  EXPECT_TRUE(RemasterRunEnded(clock.CounterAt(Due(kLastFrame) + 1 / kFps)));
  // A looping run's next pass starts from its first frame again.
  const double again = Due(kLastFrame) + 2.0;
  clock.FrameShown(kFirstFrame, again);
  EXPECT_NEAR(clock.CounterAt(again + 0.5 / kFps), kFirstFrame + 0.5, 1e-6);
}

// On the endless clock the passes of the looping program follow one another:
// each pass's first frame comes a frame after the last one's, so T runs on
// through three passes to 3 * 3051 frames past the start.
TEST(RemasterClockTest, EndlessRunsOnThroughThePasses) {
  RemasterClock clock(kFps, true);
  double due = 100.0;
  for (int pass = 0; pass < 3; ++pass) {
    for (std::int32_t counter = kFirstFrame; counter <= kLastFrame; ++counter) {
      clock.FrameShown(counter, due);
      ASSERT_NEAR(clock.CounterAt(due + 0.5 / kFps), counter + pass * kFrameCount + 0.5, 1e-6) << pass;
      due += 1 / kFps;
    }
    // The restart between passes takes a few refreshes: T waits for it.
    due += 5 / kFps;
  }
  EXPECT_NEAR(clock.CounterAt(due), kFirstFrame + 3.0 * kFrameCount - 1 + RemasterClock::kLead, 1e-6);
}

TEST(RemasterClockTest, NeverRunsAheadOrBack) {
  struct Case {
    const char* name;
    double fps;
    double at;  // seconds after frame 0 was due
    double expected;
  };
  const Case kCases[] = {
      {"a stalled emulation holds the view", kFps, 5.0, RemasterClock::kLead},
      {"a picture for a moment before the frame", kFps, -1.0, 0.0},
      {"unpaced: the newest frame", 0.0, 5.0, 0.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RemasterClock clock(c.fps);
    clock.FrameShown(0, 10.0);
    EXPECT_DOUBLE_EQ(clock.CounterAt(10.0 + c.at), c.expected);
  }
  // A pacer that restarted after a stall gives later frames earlier due
  // times than the view has reached: T stays where it was until they pass it.
  RemasterClock clock(kFps);
  clock.FrameShown(0, 10.0);
  EXPECT_DOUBLE_EQ(clock.CounterAt(20.0), RemasterClock::kLead);
  clock.FrameShown(1, 30.0);
  EXPECT_DOUBLE_EQ(clock.CounterAt(30.0), RemasterClock::kLead);
  EXPECT_NEAR(clock.CounterAt(30.0 + 1.5 / kFps), 2.5, 1e-9);
}

}  // namespace
}  // namespace cloudplane
