// The terminal host where a run goes wrong: a terminal that stops taking
// output, a writer that runs out of memory, a recording's progress line,
// and terminals that can't show the flight at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "tests/support/capture_support.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/limits.h"
#include "tests/support/process.h"
#include "tests/support/tmux.h"

namespace cloudplane {
namespace {

using testing::ReadFile;
using testing::TmuxServer;

// Ctrl+S stops the terminal's output while the flight is drawn; a key ends
// the run, which can't write the rest of its frame. Once Ctrl+Q lets the
// output go on, the terminal is back: the ordinary screen with the console
// text, the cursor shown, wrapping on, its modes as before.
TEST(TerminalStallTest, AStoppedTerminalIsGivenBackWhenItGoesOn) {
  if (!TmuxServer::Available()) GTEST_SKIP() << "tmux is not installed";
  testing::TempDir dir;
  TmuxServer tmux;
  const std::string command = "stty -g > " + (dir / "before") + "; env TERM=xterm-256color COLORTERM=truecolor " +
                              testing::CloudplaneBinary() + " --terminal --fps 70 2> " + (dir / "err") +
                              "; echo $? > " + (dir / "status.new") + "; stty -g > " + (dir / "after") + "; mv " +
                              (dir / "status.new") + " " + (dir / "status") + "; exec sleep 600";
  ASSERT_TRUE(tmux.Start(60, 20, command));
  ASSERT_TRUE(testing::Eventually([&] { return tmux.Query("#{alternate_on}") == "1"; }));
  ASSERT_TRUE(tmux.SendKeys("C-s"));
  // Stopped: the picture, new at every frame while it flies (70 a second),
  // stands still over a tenth of a second.
  std::string last;
  ASSERT_TRUE(testing::Eventually([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string now = tmux.Capture();
    return std::exchange(last, now) == now;
  })) << "the output never stopped";
  ASSERT_TRUE(tmux.SendKeys("x"));
  ASSERT_TRUE(testing::WaitForFile(dir / "status"));
  EXPECT_EQ(ReadFile(dir / "status"), "0\n") << ReadFile(dir / "err");
  ASSERT_TRUE(tmux.SendKeys("C-q"));
  EXPECT_TRUE(testing::Eventually([&] { return tmux.Query("#{alternate_on} #{cursor_flag} #{wrap_flag}") == "0 1 1"; }))
      << tmux.Query("#{alternate_on} #{cursor_flag} #{wrap_flag}");
  EXPECT_EQ(tmux.Capture().rfind("Generating map...", 0), 0u) << tmux.Capture();
  EXPECT_EQ(ReadFile(dir / "after"), ReadFile(dir / "before"));
}

// A terminal too large for the writer's memory (under an address-space
// limit): the run ends early with one line and exit 1, the terminal given
// back, instead of flying undrawn to "0 frames drawn" and 0.
TEST(TerminalWriterFailureTest, OutOfMemoryIsReported) {
  constexpr long kLimit = 1L << 30;
  const std::string binary = testing::CloudplaneBinary();
  if (testing::RunProcess(testing::Limited({"--as=" + std::to_string(kLimit)}, {binary, "--version"})).exitCode != 0) {
    GTEST_SKIP() << "the program does not start under an address-space limit (a sanitizer build)";
  }
  testing::ChildProcess child;
  const int terminal = child.OpenTerminal(true);
  ASSERT_GE(terminal, 0);
  winsize size{};
  size.ws_col = 65535;
  size.ws_row = 65535;
  ASSERT_EQ(ioctl(terminal, TIOCSWINSZ, &size), 0);
  ASSERT_TRUE(child.Start(testing::Limited({"--as=" + std::to_string(kLimit)}, {binary, "--terminal", "--stats"}),
                          {"TERM=xterm-256color", "COLORTERM=truecolor"}));
  std::string seen;
  char buffer[4096];
  for (ssize_t n = 0; (n = read(terminal, buffer, sizeof buffer)) > 0;)
    seen.append(buffer, static_cast<std::size_t>(n));
  const testing::ProcessResult result = child.Wait(60);
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_EQ(result.err.rfind("cloudplane: --terminal: out of memory for a terminal of 65535x65535 cells\n", 0), 0u)
      << result.err;
  EXPECT_NE(seen.find("\x1b[?1049l"), std::string::npos) << "the screen left";
}

// A recording from a terminal run: its progress line comes after the
// flight, on the ordinary screen, never over the picture.
TEST(TerminalProgressTest, TheProgressLineComesAfterTheFlight) {
  testing::TempDir dir;
  const testing::TerminalRun run =
      testing::RunOnTerminal({"/usr/bin/env", "TERM=xterm-256color", "COLORTERM=truecolor", testing::CloudplaneBinary(),
                              "--terminal", "--fps", "max", "--record", dir / "run.gif"},
                             80, true);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 0) << run.seen;
  const auto left = run.seen.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  const auto progress = run.seen.find("/3051");
  ASSERT_NE(progress, std::string::npos) << "no progress line at all";
  EXPECT_GT(progress, left) << "a progress line on the flight's screen";
  EXPECT_NE(run.seen.find("3051/3051", left), std::string::npos);
}

// A terminal that can't move its cursor or show colours, or whose type is
// unknown: one line, exit 1, and not one escape sequence.
TEST(TerminalTypeTest, UnusableTerminalsAreRefusedInOneLine) {
  struct Case {
    const char* name;
    const char* environment;
    const char* says;
  };
  const Case kCases[] = {
      {"TERM unset", "-u", "cloudplane: --terminal: TERM is not set"},
      {"dumb", "TERM=dumb", "cloudplane: --terminal: TERM=dumb: the terminal cannot move its cursor"},
      {"unknown", "TERM=no-such-terminal",
       "cloudplane: --terminal: this system knows no terminal of type "
       "'no-such-terminal'"},
      {"escapes in the name", "TERM=a\x1b[31mb", "of type 'a\\x1b[31mb'"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {"/usr/bin/env", c.environment};
    if (std::string(c.environment) == "-u") argv.emplace_back("TERM");
    argv.insert(argv.end(), {testing::CloudplaneBinary(), "--terminal"});
    const testing::TerminalRun run = testing::RunOnTerminal(argv, 80, true);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 1) << run.seen;
    EXPECT_NE(run.seen.find(c.says), std::string::npos) << run.seen;
    // The line, and nothing before or after it (the terminal turns its
    // newline into CR LF).
    EXPECT_EQ(run.seen.find('\n'), run.seen.size() - 1) << run.seen;
    EXPECT_EQ(run.seen.find('\x1b'), std::string::npos) << "an escape sequence written";
  }
}

}  // namespace
}  // namespace cloudplane
