/*
 * Runs the built binary with RunProcess, nearly always with --headless, and checks what a caller
 * sees: exit code, stdout and stderr. Runs given --stats end stderr with a summary line, from
 * which FramesShown takes the frame count that tells a full flight from one cut short by a key.
 * The other tests cover failures and the options that only print text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/error_report.h"
#include "tests/support/process.h"

namespace cloudplane {
namespace {

using testing::CloudplaneBinary;
using testing::RunProcess;

// The frame count of the --stats line that ends stderr, or -1 when the last
// line is not one.
int FramesShown(const std::string& err) {
  if (err.empty() || err.back() != '\n') return -1;
  // The search starts before the final newline, so it finds the end of the line above; npos means
  // stderr is a single line.
  const std::size_t lineEnd = err.rfind('\n', err.size() - 2);
  const std::string line = err.substr(lineEnd == std::string::npos ? 0 : lineEnd + 1);
  int frames = -1;
  double seconds = 0;
  double rate = 0;
  int consumed = 0;
  // %n is not counted in the result, and consumed stays 0 if matching stops early. Three fields
  // with consumed equal to the line's length therefore rule out both a cut-off line and trailing
  // text.
  const int fields = std::sscanf(line.c_str(), "%d frames shown in %lf s, %lf frames per second\n%n", &frames, &seconds,
                                 &rate, &consumed);
  return fields == 3 && consumed == static_cast<int>(line.size()) ? frames : -1;
}

TEST(HeadlessProcessTest, RunsEveryFrameWithTheConsoleLineOnStderr) {
  const auto result = RunProcess({CloudplaneBinary(), "--headless"});
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "Generating map...\r\n");
  EXPECT_EQ(result.out, "");
}

TEST(HeadlessProcessTest, StdinWithNoByteWaitingHoldsNoKeystroke) {
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    // nullopt and "" are different cases: /dev/null against a pipe that ends at once.
    std::optional<std::string> input;
  };
  const std::string binary = CloudplaneBinary();
  const Case kCases[] = {
      {"/dev/null", {binary, "--headless", "--stats"}, std::nullopt},
      {"pipe at end of file", {binary, "--headless", "--stats"}, ""},
      {"closed", {"/bin/sh", "-c", "exec \"$0\" --headless --stats <&-", binary}, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto result = RunProcess(c.argv, c.input);
    EXPECT_EQ(result.exitCode, 0);
    // A keystroke wrongly seen at the start would give 1 here, as in the next test.
    EXPECT_EQ(FramesShown(result.err), 3051) << result.err;
    EXPECT_TRUE(result.err.starts_with("Generating map...\r\n"));
    EXPECT_EQ(result.out, "");
  }
}

TEST(HeadlessProcessTest, TypedAheadByteEndsAfterOneFrameAndStaysUnread) {
  // The binary and cat share the shell's stdin, so cat prints the x only if the binary left it in
  // the pipe.
  const auto result = RunProcess(
      {"/bin/sh", "-c", R"("$0" --headless --stats; echo " exit $?"; cat)", CloudplaneBinary()}, std::string("x"));
  EXPECT_EQ(FramesShown(result.err), 1) << result.err;
  EXPECT_EQ(result.out, " exit 0\nx");
}

TEST(HeadlessProcessTest, NoRoomForTheBlocksGivesTheReportOnStdout) {
  for (const char* freeMemory : {"0", "65536"}) {
    SCOPED_TRACE(freeMemory);
    const auto result = RunProcess({CloudplaneBinary(), "--headless", "--free-memory", freeMemory});
    EXPECT_EQ(result.exitCode, 203);
    EXPECT_TRUE(testing::IsRuntimeErrorReport(result.out)) << result.out;
    // Even the "Generating map..." line is absent, so the run must fail before printing it.
    EXPECT_EQ(result.err, "");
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
  };
  for (const Case& c : kCases) {
    std::vector<std::string> argv{CloudplaneBinary(), "--headless"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(argv.back());
    const auto result = RunProcess(argv);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("cloudplane: ")) << result.err;
    // The first newline is also the last character, hence one line. Empty stderr would pass this
    // too, as both sides wrap to npos, but the prefix check above catches it.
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
