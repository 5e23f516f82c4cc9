// RunSession's loop: pass after pass on the same VirtualPc until a key.
#include "host/session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/demo.h"
#include "screen/shown_frame.h"

namespace cloudplane {
namespace {

// Each frame's FrameCounter and a hash of its screen; a key once `keyAt`
// frames have been shown.
class FrameLog final : public FrameObserver {
 public:
  FrameLog(VirtualPc& pc, int keyAt) : pc_(pc), keyAt_(keyAt) {}
  void OnFrame(const ShownFrame& frame) override {
    if (!frame.IsNew()) return;
    counters.push_back(frame.FrameCounter());
    const std::string_view screen(reinterpret_cast<const char*>(frame.Pc().Video().data()), kScreenPixels);
    hashes.push_back(std::hash<std::string_view>{}(screen));
    if (frame.FramesShown() == keyAt_) pc_.QueueKey(0x1C0D);
  }
  std::vector<std::int32_t> counters;
  std::vector<std::size_t> hashes;

 private:
  VirtualPc& pc_;
  int keyAt_;
};

// With exactly the memory one pass needs, so a pass that kept its blocks
// would leave the next one none. The console line is echoed once; the host
// hears once that the run has ended.
TEST(SessionTest, LoopFliesTheSameFlightAgainFromTheFirstFrameUntilAKey) {
  Options options;
  options.loop = true;
  options.freeMemory = 2 * kBlockSize;
  VirtualPc pc(options.freeMemory);
  const int keyAt = 2 * kFrameCount + 10;
  FrameLog log(pc, keyAt);
  int endings = 0;
  SessionHost host;
  host.runEnded = [&endings] { ++endings; };
  ::testing::internal::CaptureStderr();
  const int exitCode = RunSession(options, pc, {&log}, host);
  // Its line end as the terminal or a file gets it.
  const std::string echoed = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(echoed == "Generating map...\r\n" || echoed == "Generating map...\n") << echoed;
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(endings, 1);
  ASSERT_EQ(static_cast<int>(log.counters.size()), keyAt);
  for (int i = 0; i < keyAt; ++i) {
    const auto at = static_cast<std::size_t>(i);
    ASSERT_EQ(log.counters[at], kFirstFrame + i % kFrameCount) << "frame " << i;
    ASSERT_EQ(log.hashes[at], log.hashes[at % kFrameCount]) << "frame " << i;
  }
  EXPECT_EQ(log.counters[kFrameCount - 1], kLastFrame);
  EXPECT_EQ(log.counters[kFrameCount], kFirstFrame);
}

// Without --loop the run ends after its last frame, the memory still taken.
TEST(SessionTest, WithoutLoopOnePass) {
  Options options;
  options.freeMemory = 2 * kBlockSize;
  VirtualPc pc(options.freeMemory);
  FrameLog log(pc, -1);
  SessionHost host;
  host.echoConsole = false;
  EXPECT_EQ(RunSession(options, pc, {&log}, host), 0);
  EXPECT_EQ(static_cast<int>(log.counters.size()), kFrameCount);
  EXPECT_EQ(pc.FreeMemory(), 0u);
}

}  // namespace
}  // namespace cloudplane
