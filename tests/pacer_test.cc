// BasicPacer on a fake clock: refreshes land on start + n / rate, with no
// drift over a whole run, and a long stall restarts the count.
#include "screen/pacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "driver/demo.h"
#include "machine/virtual_pc.h"

namespace cloudplane {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Time moves only when the pacer sleeps or the test does work.
struct FakeClock {
  nanoseconds now{5'000'000'000};
  nanoseconds Now() const { return now; }
  void SleepUntil(nanoseconds when) {
    ASSERT_GT(when, now) << "slept into the past";
    now = when;
  }
};

// The instant refresh n (counted from 0) is due on the exact rational grid.
nanoseconds Grid(nanoseconds start, std::int64_t refresh) {
  // 1 / 70.086 Hz in exact integer arithmetic: 800 * 449 / 25.175 MHz.
  return start + nanoseconds(refresh * 800 * 449 * 1'000'000'000 / 25'175'000);
}

TEST(PacerTest, HoldsEveryRefreshOfARunToTheVgaRateWithoutDrift) {
  // Per refresh, how long the program takes to draw: none, some, nearly a
  // whole period.
  for (const nanoseconds work : {nanoseconds(0), nanoseconds(3'000'000), nanoseconds(14'000'000)}) {
    SCOPED_TRACE(work.count());
    FakeClock clock;
    BasicPacer<FakeClock> pacer(kVgaRefreshHz, clock);
    const nanoseconds start = clock.now;
    for (std::int64_t refresh = 0; refresh < kFrameCount; ++refresh) {
      pacer.Wait();
      // Never early, and never more than a rounding nanosecond off the grid.
      const nanoseconds error = clock.now - Grid(start, refresh);
      ASSERT_GE(error.count(), -1) << "refresh " << refresh;
      ASSERT_LE(error.count(), 1) << "refresh " << refresh;
      clock.now += work;
    }
    // 3,051 refreshes are 3,050 periods: the run takes 43.518 s.
    EXPECT_NEAR(std::chrono::duration<double>(clock.now - work - start).count(), 43.517776, 1e-6);
  }
}

TEST(PacerTest, CatchesUpAfterAShortStallAndRestartsAfterALongOne) {
  struct Case {
    milliseconds stall;
    bool restarts;
  };
  const Case kCases[] = {
      {milliseconds(100), false}, {milliseconds(249), false}, {milliseconds(251), true}, {milliseconds(2000), true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stall.count());
    FakeClock clock;
    BasicPacer<FakeClock> pacer(kVgaRefreshHz, clock);
    const nanoseconds start = clock.now;
    for (int refresh = 0; refresh <= 10; ++refresh) pacer.Wait();
    ASSERT_EQ(clock.now, pacer.DueTime(10));
    // Refresh 11 comes `stall` after it was due.
    clock.now = Grid(start, 11) + c.stall;
    const nanoseconds resumed = clock.now;
    pacer.Wait();
    EXPECT_EQ(clock.now, resumed) << "a late refresh doesn't wait";
    if (c.restarts) {
      // The late refresh is the new start; the next follows one period later.
      pacer.Wait();
      EXPECT_EQ(clock.now, Grid(resumed, 1));
    } else {
      // Behind refreshes pass at once until the schedule is met again, then
      // it goes on where it was.
      std::int64_t refresh = 12;
      while (Grid(start, refresh) <= resumed) {
        pacer.Wait();
        EXPECT_EQ(clock.now, resumed);
        ++refresh;
      }
      pacer.Wait();
      EXPECT_NEAR(static_cast<double>((clock.now - Grid(start, refresh)).count()), 0, 1);
    }
  }
}

TEST(PacerTest, FollowsAnyRate) {
  for (const double hz : {1.0, 35.0, 60.0, 144.0, 1000.0}) {
    SCOPED_TRACE(hz);
    FakeClock clock;
    BasicPacer<FakeClock> pacer(hz, clock);
    const nanoseconds start = clock.now;
    for (int refresh = 0; refresh <= 1000; ++refresh) pacer.Wait();
    EXPECT_NEAR(std::chrono::duration<double>(clock.now - start).count(), 1000.0 / hz, 1e-6);
  }
}

// Rates so slow that the next refresh lies beyond what a nanosecond count
// holds: the pacer still waits (for decades) instead of running unpaced.
TEST(PacerTest, TinyRatesStillWait) {
  constexpr nanoseconds kDecades = std::chrono::hours(24 * 365 * 30);
  for (const double hz : {1e-9, 1e-12, 1e-300}) {
    SCOPED_TRACE(hz);
    FakeClock clock;
    BasicPacer<FakeClock> pacer(hz, clock);
    pacer.Wait();
    const nanoseconds first = clock.now;
    pacer.Wait();
    EXPECT_GT(clock.now - first, kDecades);
  }
}

}  // namespace
}  // namespace cloudplane
