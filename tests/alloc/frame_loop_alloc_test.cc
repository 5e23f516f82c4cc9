// The frame loop allocates nothing: a run that stops after its first frame
// must allocate exactly as often as the full run of 3,051 frames, with its
// presentation and refreshes.
#include <gtest/gtest.h>

#include "driver/demo.h"
#include "screen/frame_tracker.h"
#include "machine/virtual_pc.h"
#include "tests/alloc/counting_allocator.h"

namespace cloudplane {
namespace {

struct RunCount {
  long allocations;
  int framesShown;
  int exitCode;
};

// A whole program run on a fresh VirtualPc; a key queued beforehand ends it
// after the first frame.
RunCount CountedRun(bool stopAfterFirstFrame) {
  const long before = testing::Heap().allocations;
  VirtualPc pc;
  FrameCounterObserver frames;
  pc.AddObserver(&frames);
  if (stopAfterFirstFrame) pc.QueueKey(0x1C0D);
  const int exitCode = RunDemo(pc);
  return RunCount{testing::Heap().allocations - before, frames.Shown(), exitCode};
}

TEST(FrameLoopAllocationTest, FullRunAllocatesNoMoreThanOneFrame) {
  const RunCount oneFrame = CountedRun(true);
  const RunCount fullRun = CountedRun(false);
  ASSERT_EQ(oneFrame.exitCode, 0);
  ASSERT_EQ(fullRun.exitCode, 0);
  ASSERT_EQ(oneFrame.framesShown, 1);
  ASSERT_EQ(fullRun.framesShown, kFrameCount);
  EXPECT_GT(oneFrame.allocations, 0) << "the counter must see the work blocks being obtained";
  EXPECT_EQ(fullRun.allocations, oneFrame.allocations) << "allocations per frame in the loop";
}

}  // namespace
}  // namespace cloudplane
