#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "driver/demo.h"
#include "tests/support/capture_support.h"
#include "tests/support/child_process.h"
#include "tests/support/error_report.h"
#include "tests/support/eventually.h"
#include "tests/support/process.h"
#include "tests/support/stats_line.h"

namespace cloudplane {
namespace {

using testing::CloudplaneBinary;
using testing::RunProcess;
using testing::StatsFrames;

TEST(HeadlessProcessTest, RunsEveryFrameWithTheConsoleLineOnStderr) {
  const auto result = RunProcess({CloudplaneBinary(), "--headless"});
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "Generating map...\n");
  EXPECT_EQ(result.out, "");
}

TEST(HeadlessProcessTest, StdinWithNoByteWaitingHoldsNoKeystroke) {
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    std::optional<std::string> input;
  };
  const std::string binary = CloudplaneBinary();
  testing::TempDir dir;
  const std::string empty = dir / "empty";
  std::fclose(std::fopen(empty.c_str(), "w"));
  const Case kCases[] = {
      {"/dev/null", {binary, "--headless", "--stats"}, std::nullopt},
      {"pipe at end of file", {binary, "--headless", "--stats"}, ""},
      {"empty file", {"/bin/sh", "-c", R"(exec "$0" --headless --stats <"$1")", binary, empty}, std::nullopt},
      {"closed", {"/bin/sh", "-c", "exec \"$0\" --headless --stats <&-", binary}, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto result = RunProcess(c.argv, c.input);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(StatsFrames(result.err), 3051) << result.err;
    EXPECT_TRUE(result.err.starts_with("Generating map...\n"));
    EXPECT_EQ(result.out, "");
  }
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// Whether the terminal is in the modes a run reads keys in.
bool InKeyboardModes(int terminal) {
  termios modes{};
  return tcgetattr(terminal, &modes) == 0 && (modes.c_lflag & (ICANON | ECHO)) == 0;
}

// A stop signal mid-run, or the terminal hung up, while a paced run records
// with a terminal as its keyboard: the run ends after the current frame, the
// terminal gets its modes back, the partial recording is gone.
TEST(HeadlessProcessTest, StopSignalsEndTheRunCleanly) {
  struct Case {
    int signal;  // 0: the terminal is hung up instead
    const char* recording;
    int exitCode;
  };
  const Case kCases[] = {
      {SIGINT, "run.gif", 130}, {SIGINT, "run.rgb", 130}, {SIGTERM, "run.gif", 143}, {SIGTERM, "run.rgb", 143},
      {SIGHUP, "run.gif", 129}, {SIGHUP, "run.rgb", 129}, {0, "run.gif", 129},       {0, "run.rgb", 129},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.signal == 0 ? "hang-up" : sigabbrev_np(c.signal)) + " " + c.recording);
    testing::TempDir dir;
    testing::TempDir shots;
    testing::ChildProcess child;
    const int terminal = child.OpenTerminal();
    ASSERT_GE(terminal, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(terminal, &before), 0);
    ASSERT_TRUE(before.c_lflag & ICANON);
    ASSERT_TRUE(child.Start({CloudplaneBinary(), "--headless", "--fps", "70", "--stats", "--record", dir / c.recording,
                             "--screenshot", "-1497:" + shots / "third.png"}));

    // The terminal goes to keyboard modes once the run has begun; the
    // screenshot of its third frame shows it is well under way.
    ASSERT_TRUE(child.RunsUntil([&] { return InKeyboardModes(terminal); })) << "the run never took the terminal";
    ASSERT_TRUE(child.RunsUntil([&] { return testing::FileSize(shots / "third.png") >= 0; })) << child.Wait(1).err;
    if (c.signal == 0) {
      child.HangUp();
    } else {
      child.Signal(c.signal);
    }
    const auto result = child.Wait();

    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_FALSE(result.signalled) << "killed, not ended";
    EXPECT_TRUE(result.err.starts_with("Generating map...\n")) << result.err;
    const int frames = StatsFrames(result.err);
    EXPECT_GT(frames, 1) << result.err;
    EXPECT_LT(frames, kFrameCount / 2) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(dir.Names().empty());
    if (c.signal != 0) {
      termios after{};
      ASSERT_EQ(tcgetattr(terminal, &after), 0);
      EXPECT_TRUE(SameModes(after, before)) << "terminal left in keyboard modes";
    }
  }
}

// Opening a FIFO waits for a reader; Ctrl+C then ends the wait with the
// signal's exit code and no complaint, and the FIFO is left alone.
TEST(HeadlessProcessTest, StopSignalWhileWaitingForAFifoReader) {
  testing::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "video.rgb").c_str(), 0600), 0);
  testing::ChildProcess child;
  ASSERT_TRUE(child.Start({CloudplaneBinary(), "--headless", "--record", dir / "video.rgb"}));
  // The wait: asleep in poll between tries to open it.
  ASSERT_TRUE(child.RunsUntil([&] { return !child.ThreadsInPoll().empty(); })) << child.Wait(1).err;
  child.Signal(SIGINT);
  const auto result = child.Wait();
  EXPECT_EQ(result.exitCode, 130) << result.err;
  EXPECT_FALSE(result.signalled);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"video.rgb"});
}

// A terminal with nothing typed holds no keystroke, whether the run is its
// foreground job or a background one (which must not touch its modes, or it
// would be stopped); either way the terminal ends as it began.
TEST(HeadlessProcessTest, QuietTerminalRunsEveryFrame) {
  const std::string binary = CloudplaneBinary();
  struct Case {
    const char* name;
    std::vector<std::string> argv;
  };
  const Case kCases[] = {
      {"foreground", {binary, "--headless", "--stats"}},
      {"background job", {"/bin/sh", "-c", "set -m; \"$0\" --headless --stats & wait $!", binary}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::ChildProcess child;
    const int terminal = child.OpenTerminal();
    ASSERT_GE(terminal, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(terminal, &before), 0);
    ASSERT_TRUE(child.Start(c.argv));
    const auto result = child.Wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(StatsFrames(result.err), kFrameCount) << result.err;
    termios after{};
    ASSERT_EQ(tcgetattr(terminal, &after), 0);
    EXPECT_TRUE(SameModes(after, before));
  }
}

TEST(HeadlessProcessTest, TypedAheadByteEndsAfterOneFrameAndStaysUnread) {
  const auto result = RunProcess(
      {"/bin/sh", "-c", R"("$0" --headless --stats; echo " exit $?"; cat)", CloudplaneBinary()}, std::string("x"));
  EXPECT_EQ(StatsFrames(result.err), 1) << result.err;
  EXPECT_EQ(result.out, " exit 0\nx");
}

// With --keyboard none standard input is not the keyboard, so a loop that
// feeds its lines to `read` runs every flight whole; without it, the line
// waiting for the next `read` is a key that ends the first flight at once.
TEST(HeadlessProcessTest, KeyboardNoneRunsEachFlightOfAReadLoopWhole) {
  struct Case {
    const char* keyboard;
    const char* frames;  // each run's --stats count, one per line
  };
  const Case kCases[] = {{"none", "3051\n3051\n"}, {"stdin", "1\n3051\n"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.keyboard);
    const auto result = RunProcess({"/bin/sh", "-c",
                                    R"(while read n; do "$0" --headless --keyboard "$1" --stats 2>&1 |
                                         sed -n 's/ frames\{0,1\} shown.*//p'; done)",
                                    CloudplaneBinary(), c.keyboard},
                                   std::string("1\n2\n"));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, c.frames);
  }
}

// On a terminal the key that ends the run is taken from it: the shell that
// reads the terminal next finds nothing there (from a pipe the byte stays;
// see TypedAheadByteEndsAfterOneFrameAndStaysUnread).
TEST(HeadlessProcessTest, TheKeyThatEndsARunOnATerminalIsTaken) {
  testing::ChildProcess child;
  const int terminal = child.OpenTerminal();
  ASSERT_GE(terminal, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(terminal, &before), 0);
  // After the run, whatever is left on the terminal is read without waiting.
  ASSERT_TRUE(child.Start({"/bin/sh", "-c",
                           R"("$0" --headless --fps 70 --stats; stty -icanon min 0 time 0; cat; echo "[after]")",
                           CloudplaneBinary()}));
  ASSERT_TRUE(child.RunsUntil([&] { return InKeyboardModes(terminal); })) << "the run never took the terminal";
  ASSERT_EQ(write(terminal, "x", 1), 1);
  const auto result = child.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "[after]\n");
  const int frames = StatsFrames(result.err);
  EXPECT_GT(frames, 0) << result.err;
  EXPECT_LT(frames, kFrameCount) << result.err;
}

// The first or the second block request fails: the report is all the
// output, whatever files were asked for none is written, no frame is ever
// shown and --stats says nothing. With raw video on standard output the
// report goes to standard error, so a pipeline never takes it for video.
TEST(HeadlessProcessTest, NoRoomForTheBlocksGivesTheReportAlone) {
  const std::vector<std::string> kOutputs[] = {
      {},
      {"--record", "DIR/run.gif", "--screenshot", "-1499:DIR/first.png", "--export-map", "DIR/map.png"},
      {"--record", "DIR/run.rgb", "--screenshot", "0:DIR/middle.png"},
      {"--record", "-", "--screenshot", "0:DIR/middle.png"},
  };
  for (const char* freeMemory : {"0", "65536"}) {
    for (const auto& outputs : kOutputs) {
      for (const bool stats : {false, true}) {
        SCOPED_TRACE(std::string(freeMemory) + (outputs.empty() ? "" : " " + outputs[1]) + (stats ? " --stats" : ""));
        testing::TempDir dir;
        std::vector<std::string> argv{CloudplaneBinary(), "--headless", "--free-memory", freeMemory};
        for (const std::string& arg : outputs) argv.push_back(dir.Expand(arg));
        if (stats) argv.emplace_back("--stats");
        const auto result = RunProcess(argv);
        EXPECT_EQ(result.exitCode, 203);
        const bool videoOnStdout = !outputs.empty() && outputs[1] == "-";
        EXPECT_TRUE(testing::IsRuntimeErrorReport(videoOnStdout ? result.err : result.out)) << result.out << result.err;
        EXPECT_EQ(videoOnStdout ? result.out : result.err, "");
        EXPECT_TRUE(dir.Names().empty());
      }
    }
  }
  const auto enough = RunProcess({CloudplaneBinary(), "--headless", "--free-memory", "131072"});
  EXPECT_EQ(enough.exitCode, 0);
  EXPECT_EQ(enough.out, "");
}

TEST(HeadlessProcessTest, BadOptionOrValueIsOneLineNamingItAndExitTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  const Case kCases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--free-memory", "abc"}, "abc"},
      {{"--free-memory", "-1"}, "-1"},
      {{"--free-memory", "99999999999"}, "99999999999"},
      {{"--free-memory"}, "--free-memory"},
      {{"--fps", "0"}, "0"},
      {{"--view", "remaster", "--size", "320x200"}, "320x200"},
      {{"--view", "remaster", "--screenshot", "1600:a.png"}, "1600"},
      {{"--widescreen"}, "--widescreen"},
  };
  for (const Case& c : kCases) {
    std::vector<std::string> argv{CloudplaneBinary(), "--headless"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(argv.back());
    const auto result = RunProcess(argv);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("cloudplane: ")) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
  }
}

TEST(HeadlessProcessTest, HelpAndVersion) {
  struct Case {
    const char* option;
    const char* mentions;
  };
  constexpr Case kCases[] = {{"--help", "--free-memory"}, {"--version", "cloudplane "}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.option);
    const auto result = RunProcess({CloudplaneBinary(), c.option});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find(c.mentions), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
}  // namespace cloudplane
