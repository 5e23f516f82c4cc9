// CLOUD.COM and its test variants in DOSBox: the whole run, a key typed
// ahead, the screen and palette of chosen frames against the emulated PC's,
// and the failure when the work blocks can't be had.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "driver/demo.h"
#include "machine/virtual_pc.h"
#include "tests/dos/dosbox_run.h"

namespace cloudplane::testing {
namespace {

constexpr std::size_t kScreenBytes = kScreenPixels;

class DosBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DosProgramDir().empty()) GTEST_SKIP() << "CLOUDPLANE_DOS_DIR is not set (run through make test-dos)";
  }
};

// What a capture holds: mode 13h video memory, then the DAC's 768 values.
std::string ScreenAndPalette(const VirtualPc& pc) {
  std::string bytes(pc.Video().begin(), pc.Video().begin() + kScreenBytes);
  for (const DacEntry& entry : pc.Dac()) bytes += {char(entry.red), char(entry.green), char(entry.blue)};
  return bytes;
}

// The first row and column where two captures differ, for the failure text.
std::string FirstDifference(const std::string& dos, const std::string& native) {
  const auto at = static_cast<std::size_t>(std::mismatch(dos.begin(), dos.end(), native.begin()).first - dos.begin());
  if (at >= kScreenBytes) return "DAC value " + std::to_string(at - kScreenBytes);
  return "pixel (" + std::to_string(at % kScreenWidth) + ", " + std::to_string(at / kScreenWidth) + ")";
}

TEST_F(DosBoxTest, RunsEveryFrameAndEndsWithZeroWritingNothingToStandardOutput) {
  const DosRun run = RunInDosBox("CLOUD.COM");
  ASSERT_TRUE(run.finished) << run.failure;
  EXPECT_EQ(run.exitCode, 0);
  // The console line goes to the screen through the BIOS, not to the redirect.
  EXPECT_EQ(run.out, "");
}

TEST_F(DosBoxTest, AKeyTypedAheadEndsTheRunAfterOneFrameAndStaysQueued) {
  const DosRun run = RunInDosBox("CLOUDKEY.COM");
  ASSERT_TRUE(run.finished) << run.failure;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "frames shown: 1, key waiting: yes\r\n");
}

TEST_F(DosBoxTest, CapturedFramesEqualTheEmulatedPcsByteForByte) {
  // The first frame, the middle one, a late one and the last.
  const std::vector<std::int32_t> counters = {kFirstFrame, 0, 1200, kLastFrame};
  std::map<std::int32_t, std::string> native;
  RunInProcess(kWholeRun, [&](int frame, const VirtualPc& pc) {
    const std::int32_t counter = kFirstFrame + frame;
    if (std::find(counters.begin(), counters.end(), counter) != counters.end()) {
      native[counter] = ScreenAndPalette(pc);
    }
  });
  ASSERT_EQ(native.size(), counters.size());

  for (const std::int32_t counter : counters) {
    SCOPED_TRACE("FrameCounter " + std::to_string(counter));
    const DosRun run = RunInDosBox("CLOUDCAP.COM", {std::to_string(counter)});
    ASSERT_TRUE(run.finished) << run.failure;
    EXPECT_EQ(run.exitCode, 0);
    const std::string screen = run.FileIn("SCREEN.BIN");
    ASSERT_EQ(screen.size(), kScreenBytes + 768);
    EXPECT_TRUE(screen == native[counter]) << "first difference at " << FirstDifference(screen, native[counter]);
  }
}

TEST_F(DosBoxTest, TooLittleMemoryGivesTheEmulatedPcsReportAndErrorlevel203) {
  // Room for no block fails the first request; room for one, the second.
  for (const int blocks : {0, 1}) {
    SCOPED_TRACE(std::to_string(blocks) + " blocks of room");
    VirtualPc pc(static_cast<std::uint32_t>(blocks) * kBlockSize);
    ASSERT_EQ(RunDemo(pc), kRuntimeErrorExit);

    const DosRun run = RunInDosBox("CLOUDLOW.COM", {std::to_string(blocks)});
    ASSERT_TRUE(run.finished) << run.failure;
    EXPECT_EQ(run.exitCode, kRuntimeErrorExit);
    EXPECT_EQ(run.out, pc.StandardOutput());
  }
}

}  // namespace
}  // namespace cloudplane::testing
