// The frame loop allocates nothing: global operator new is replaced by a
// counting one (which is why this is a binary of its own), and a run that
// stops after its first frame must allocate exactly as often as the full
// run of 3,051 frames, with its presentation and refreshes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "driver/demo.h"
#include "host/frame_tracker.h"
#include "machine/virtual_pc.h"

// Counting every allocation means replacing the global operator new with one
// over malloc, which is what no-malloc exists to keep out of other code.
// NOLINTBEGIN(cppcoreguidelines-no-malloc)
namespace {

std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
// NOLINTEND(cppcoreguidelines-no-malloc)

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
  const long before = allocations.load();
  VirtualPc pc;
  FrameCounterObserver frames;
  pc.AddObserver(&frames);
  if (stopAfterFirstFrame) pc.QueueKey(0x1C0D);
  const int exitCode = RunDemo(pc);
  return RunCount{allocations.load() - before, frames.Shown(), exitCode};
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
