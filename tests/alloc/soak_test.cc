// The whole run, over and over in one process, each time on a fresh
// VirtualPc: every run shows the same screens, ends in the same state and
// hands back everything it allocated, so nothing drifts or leaks from one
// run to the next.
#include <gtest/gtest.h>
#include <xxhash.h>

#include <cstdint>
#include <string>

#include "driver/demo.h"
#include "screen/frame_tracker.h"
#include "machine/virtual_pc.h"
#include "tests/alloc/counting_allocator.h"

namespace cloudplane {
namespace {

constexpr int kRuns = 200;

// What one run showed and left behind.
struct RunDigest {
  int exitCode = -1;
  int framesShown = 0;
  std::uint64_t screens = 0;   // hash of every screen shown, in order
  std::uint64_t endState = 0;  // hash of the text screen, DAC and video memory at the end
  std::uint8_t mode = 0;
  std::uint64_t refreshes = 0;
  std::size_t keysQueued = 0;
  std::uint32_t freeMemory = 0;
  bool standardOutputEmpty = false;
  bool operator==(const RunDigest&) const = default;
};

// Hashes are chained: each one seeds the next.
std::uint64_t Hash(std::uint64_t seed, const void* bytes, std::size_t size) {
  return XXH3_64bits_withSeed(bytes, size, seed);
}

class ScreenDigest final : public PcObserver {
 public:
  void OnRefresh(const VirtualPc& pc, bool videoWritten) override {
    if (!tracker_.Refresh(pc, videoWritten)) return;
    hash_ = Hash(hash_, pc.Video().data(), std::size_t{kScreenWidth} * kScreenHeight);
  }
  int FramesShown() const { return tracker_.FramesShown(); }
  std::uint64_t Screens() const { return hash_; }

 private:
  FrameTracker tracker_;
  std::uint64_t hash_ = 0;
};

RunDigest DigestedRun() {
  VirtualPc pc;
  ScreenDigest screens;
  pc.AddObserver(&screens);
  RunDigest digest;
  digest.exitCode = RunDemo(pc);
  digest.framesShown = screens.FramesShown();
  digest.screens = screens.Screens();
  std::uint64_t end = 0;
  for (int row = 0; row < kTextRows; ++row) {
    const std::string text = pc.TextRow(row);
    end = Hash(end, text.data(), text.size());
  }
  end = Hash(end, pc.Dac().data(), sizeof(DacTable));
  digest.endState = Hash(end, pc.Video().data(), pc.Video().size());
  digest.mode = pc.Mode();
  digest.refreshes = pc.Refreshes();
  digest.keysQueued = pc.KeysQueued();
  digest.freeMemory = pc.FreeMemory();
  digest.standardOutputEmpty = pc.StandardOutput().empty();
  return digest;
}

TEST(SoakTest, TwoHundredRunsShowTheSameAndLeaveTheHeapAsTheyFoundIt) {
  const testing::HeapCount before = testing::Heap();
  RunDigest first;
  for (int run = 1; run <= kRuns; ++run) {
    const RunDigest digest = DigestedRun();
    const testing::HeapCount after = testing::Heap();
    if (run == 1) {
      first = digest;
      ASSERT_EQ(first.exitCode, 0);
      ASSERT_EQ(first.framesShown, kFrameCount);
      ASSERT_EQ(first.mode, kModeText);
      ASSERT_TRUE(first.standardOutputEmpty);
      ASSERT_GT(after.allocations, before.allocations) << "the counter must see the run allocate";
    } else {
      ASSERT_TRUE(digest == first) << "run " << run << " differs from the first";
    }
    ASSERT_EQ(after.live, before.live) << "allocations outstanding after run " << run;
    ASSERT_EQ(after.liveBytes, before.liveBytes) << "bytes outstanding after run " << run;
  }
}

// The runs that end early give back what they took too: no room for the
// first or the second block, a key typed ahead.
TEST(SoakTest, RunsThatEndEarlyLeaveTheHeapAsTheyFoundIt) {
  struct Case {
    std::uint32_t freeMemory;
    bool keyTypedAhead;
    int exitCode;
  };
  constexpr Case kCases[] = {
      {0, false, kRuntimeErrorExit}, {kBlockSize, false, kRuntimeErrorExit}, {2 * kBlockSize, true, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.freeMemory);
    const testing::HeapCount before = testing::Heap();
    {
      VirtualPc pc(c.freeMemory);
      if (c.keyTypedAhead) pc.QueueKey(0x1C0D);
      EXPECT_EQ(RunDemo(pc), c.exitCode);
    }
    const testing::HeapCount after = testing::Heap();
    EXPECT_EQ(after.live, before.live);
    EXPECT_EQ(after.liveBytes, before.liveBytes);
  }
}

}  // namespace
}  // namespace cloudplane
