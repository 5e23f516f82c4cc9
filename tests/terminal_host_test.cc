// The terminal host for real: in tmux, what its cells show at two sizes and
// after a resize, in 24-bit and in 256 colours, and how every ending leaves
// the terminal; on a pseudo-terminal read slowly, that frames are dropped
// rather than queued.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "driver/demo.h"
#include "tests/support/box_picture.h"
#include "tests/support/capture_support.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/frame_screen.h"
#include "tests/support/process.h"
#include "tests/support/terminal_cells.h"
#include "tests/support/tmux.h"

namespace cloudplane {
namespace {

using testing::CellPicture;
using testing::Eventually;
using testing::ReadFile;
using testing::TmuxServer;

// The program's process: the pane's shell's one child.
pid_t ProgramPid(pid_t shell) {
  const std::string children =
      ReadFile("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
  return children.empty() ? -1 : static_cast<pid_t>(std::stol(children));
}

// Whether `shown` lies on a ramp between the two of `levels` that bracket
// [low, high]: at or above the last level not above `low`, at or below the
// first not below `high`.
template <std::size_t N>
bool Brackets(int shown, int low, int high, const std::array<int, N>& levels) {
  int floor = levels.front();
  int ceiling = levels.back();
  for (const int level : levels) {
    if (level <= low) floor = level;
  }
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
    if (*level >= high) ceiling = *level;
  }
  return shown >= floor && shown <= ceiling;
}

// Whether a cell's colour shows `expected` (the box-filtered screen, which
// is within 3 a channel of the host's own filtering): in 24-bit colour within
// that; in 256 colours, where the picture is dithered, one of the entries
// that bracket it: a cube entry whose every channel lies between the cube
// levels around that channel, or a grey between the greys around the
// colour's mean.
bool Shows(std::uint32_t shown, std::uint32_t expected, bool palette) {
  if (shown == testing::kDefaultColour) return false;
  if (expected == 0) return shown == 0;  // black is black in either mode
  if (!palette) return testing::ChannelDifference(shown, expected) <= 3;
  constexpr int kSlack = 3;
  const auto channel = [](std::uint32_t colour, int shift) { return static_cast<int>(colour >> shift & 0xFF); };
  const int grey = channel(shown, 0);
  if (grey == channel(shown, 8) && grey == channel(shown, 16) && grey % 10 == 8) {
    std::array<int, 26> greys{};
    for (std::size_t k = 1; k + 1 < greys.size(); ++k) greys[k] = 8 + 10 * static_cast<int>(k - 1);
    greys.back() = 255;
    const int sum = channel(expected, 0) + channel(expected, 8) + channel(expected, 16);
    return Brackets(grey, sum / 3 - kSlack, (sum + 2) / 3 + kSlack, greys);
  }
  constexpr std::array<int, 6> kCube = {0, 95, 135, 175, 215, 255};
  for (int shift = 0; shift < 24; shift += 8) {
    const int value = channel(expected, shift);
    if (!Brackets(channel(shown, shift), value - kSlack, value + kSlack, kCube)) return false;
  }
  return true;
}

// The FrameCounter whose screen the cells show (black exactly black),
// searched from the first frame; nullopt if none of the first `frames`
// matches.
std::optional<std::int32_t> FrameShown(const CellPicture& cells, bool palette, int frames) {
  for (std::int32_t counter = kFirstFrame; counter < kFirstFrame + frames; ++counter) {
    const std::vector<std::uint32_t> expected =
        testing::BoxPicture(testing::FrameScreen(counter), cells.columns, 2 * cells.rows);
    bool same = true;
    for (std::size_t i = 0; i < expected.size() && same; ++i) same = Shows(cells.pixels[i], expected[i], palette);
    if (same) return counter;
  }
  return std::nullopt;
}

class TerminalHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxServer::Available()) GTEST_SKIP() << "tmux is not installed";
    dir_ = std::make_unique<testing::TempDir>();
  }

  // A file of the pane's shell.
  std::string File(const std::string& name) const { return *dir_ / name; }

  // The pane's shell notes the terminal's modes, runs the program (stderr to
  // a file), notes its exit status and the modes again, then reads for a
  // tenth of a second whatever input the program left, and waits.
  bool Start(TmuxServer& tmux, int columns, int rows, const std::string& environment, const std::string& args) {
    const std::string command = "stty -g > " + File("before") + "; trap true INT; env " + environment + " " +
                                testing::CloudplaneBinary() + " --terminal " + args + " 2> " + File("err") +
                                "; echo $? > " + File("status.new") + "; stty -g > " + File("after") +
                                "; stty -icanon min 0 time 1; head -c 64 > " + File("left") + "; mv " +
                                File("status.new") + " " + File("status") + "; exec sleep 600";
    return tmux.Start(columns, rows, command);
  }

  bool OnFlight(const TmuxServer& tmux) {
    return Eventually([&] { return tmux.Query("#{alternate_on}") == "1"; });
  }

  // The exit status, once the program has ended.
  std::string Status() {
    Eventually([&] { return !ReadFile(File("status")).empty(); });
    std::string status = ReadFile(File("status"));
    if (!status.empty() && status.back() == '\n') status.pop_back();
    return status;
  }

  // The frame the cells show, once a capture shows one of the first 400 (a
  // frame half written shows none), or nullopt at the deadline; cells_ and
  // raw_ keep the last capture taken.
  std::optional<std::int32_t> WaitForFrame(const TmuxServer& tmux, int columns, int rows, bool palette) {
    std::optional<std::int32_t> shown;
    Eventually([&] {
      raw_ = tmux.Capture();
      cells_ = testing::ParseCapture(raw_, columns, rows);
      shown = cells_ ? FrameShown(*cells_, palette, 400) : std::nullopt;
      return shown.has_value();
    });
    return shown;
  }

  std::unique_ptr<testing::TempDir> dir_;
  std::optional<CellPicture> cells_;  // the last capture, as cells
  std::string raw_;                   // and as tmux gave it
};

// The flight at 4 frames a second, so the pictures hold still to be read:
// the cells show one of the program's frames box-filtered to the terminal at
// 4:3, black around; after a resize, the same at the new size at once. The
// 256-colour run uses only palette entries, each one of those that bracket
// the true colour.
TEST_F(TerminalHostTest, CellsShowTheFrameAtTheTerminalsSize) {
  struct Case {
    const char* name;
    const char* environment;
    int columns;
    int rows;
    int resizedColumns;  // 0: no resize
    int resizedRows;
    bool palette;
  };
  const Case kCases[] = {
      {"24-bit", "COLORTERM=truecolor TERM=xterm-256color", 80, 25, 120, 40, false},
      {"256 colours", "COLORTERM= TERM=xterm-256color", 160, 50, 0, 0, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TmuxServer tmux;
    ASSERT_TRUE(Start(tmux, c.columns, c.rows, c.environment, "--fps 4"));
    ASSERT_TRUE(OnFlight(tmux));
    struct Size {
      int columns;
      int rows;
    };
    std::vector<Size> sizes = {{c.columns, c.rows}};
    if (c.resizedColumns > 0) sizes.push_back({c.resizedColumns, c.resizedRows});
    for (const Size& size : sizes) {
      const std::string sizeName = std::to_string(size.columns) + "x" + std::to_string(size.rows);
      SCOPED_TRACE(sizeName);
      if (size.columns != c.columns) {
        ASSERT_TRUE(tmux.Resize(size.columns, size.rows));
        ASSERT_TRUE(Eventually([&] { return tmux.Query("#{pane_width}x#{pane_height}") == sizeName; }));
      }
      const auto shown = WaitForFrame(tmux, size.columns, size.rows, c.palette);
      ASSERT_TRUE(cells_) << raw_;
      testing::WriteCellPng(*cells_, "terminal-test-" + std::string(c.name) + "-" + sizeName + ".png");
      EXPECT_TRUE(shown) << "the cells show none of the first frames";
      if (c.palette) {
        EXPECT_EQ(raw_.find(";2;"), std::string::npos) << "a 24-bit colour in 256-colour mode";
      }
    }
    ASSERT_TRUE(tmux.SendKeys("q"));
    EXPECT_EQ(Status(), "0") << ReadFile(File("err"));
  }
}

// Every ending gives the terminal back as it was: its modes (stty), the
// ordinary screen with "Generating map..." on it, the cursor shown, wrapping
// on. A key is taken from the terminal, not left for the shell.
TEST_F(TerminalHostTest, EveryEndingGivesTheTerminalBack) {
  enum class Act : std::uint8_t { kNothing, kKey, kControlC, kSignal };
  struct Case {
    const char* name;
    const char* args;
    Act act;
    int signal;
    std::vector<std::string> statuses;  // the exit status, any of these
  };
  const Case kCases[] = {
      {"the end", "--fps max", Act::kNothing, 0, {"0"}},
      {"a key", "", Act::kKey, 0, {"0"}},
      {"Ctrl+C", "", Act::kControlC, 0, {"130"}},
      {"SIGTERM", "", Act::kSignal, SIGTERM, {"143"}},
      {"SIGHUP", "", Act::kSignal, SIGHUP, {"129"}},  // Killed by the signal; a sanitizer's report ends it with 1
                                                      // instead.
      {"a crash", "", Act::kSignal, SIGSEGV, {"139", "1"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    dir_ = std::make_unique<testing::TempDir>();
    TmuxServer tmux;
    ASSERT_TRUE(Start(tmux, 40, 12, "COLORTERM=truecolor", c.args));
    if (c.act != Act::kNothing) {
      ASSERT_TRUE(OnFlight(tmux));
      bool acted = true;
      if (c.act == Act::kKey) acted = tmux.SendKeys("x");
      if (c.act == Act::kControlC) acted = tmux.SendKeys("C-c");
      if (c.act == Act::kSignal) acted = kill(ProgramPid(tmux.PanePid()), c.signal) == 0;
      EXPECT_TRUE(acted);
    }
    const std::string status = Status();
    EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), status), c.statuses.end()) << status << "\n"
                                                                                         << ReadFile(File("err"));
    EXPECT_EQ(ReadFile(File("after")), ReadFile(File("before")));
    EXPECT_FALSE(ReadFile(File("before")).empty());
    EXPECT_EQ(ReadFile(File("left")), "");
    EXPECT_EQ(tmux.Query("#{alternate_on} #{cursor_flag} #{wrap_flag}"), "0 1 1");
    const std::string screen = tmux.Capture();
    EXPECT_EQ(screen.rfind("Generating map...", 0), 0u) << screen;
  }
}

// Ctrl+Z in a shell with job control stops the run with the ordinary screen
// and the cursor back; `fg` puts the flight on the alternate screen again,
// repainted whole, and a key still ends it with the terminal's modes as
// they were.
TEST_F(TerminalHostTest, CtrlZGivesTheScreenBackUntilFg) {
  TmuxServer tmux;
  ASSERT_TRUE(tmux.Start(60, 12, "bash --norc --noprofile -i"));
  // One job: a subshell, which Ctrl+Z stops whole.
  const std::string job = "(stty -g > " + File("before") + "; env COLORTERM=truecolor " + testing::CloudplaneBinary() +
                          " --terminal --fps 4 2> " + File("err") + "; echo $? > " + File("status.new") +
                          "; stty -g > " + File("after") + "; mv " + File("status.new") + " " + File("status") + ")";
  ASSERT_TRUE(tmux.SendKeys(job));
  ASSERT_TRUE(tmux.SendKeys("Enter"));
  ASSERT_TRUE(OnFlight(tmux));
  ASSERT_TRUE(tmux.SendKeys("C-z"));
  ASSERT_TRUE(Eventually([&] { return tmux.Query("#{alternate_on} #{cursor_flag}") == "0 1"; }));
  ASSERT_TRUE(tmux.SendKeys("fg"));
  ASSERT_TRUE(tmux.SendKeys("Enter"));
  ASSERT_TRUE(Eventually([&] { return tmux.Query("#{alternate_on} #{cursor_flag}") == "1 0"; }));
  EXPECT_TRUE(WaitForFrame(tmux, 60, 12, false)) << "the flight, repainted: " << raw_;
  ASSERT_TRUE(tmux.SendKeys("x"));
  EXPECT_EQ(Status(), "0") << ReadFile(File("err"));
  EXPECT_EQ(ReadFile(File("after")), ReadFile(File("before")));
  EXPECT_FALSE(ReadFile(File("before")).empty());
}

// --loop: after frame 1551 the flight starts again from -1499 until a key.
TEST_F(TerminalHostTest, LoopRunsUntilAKey) {
  TmuxServer tmux;
  // The screenshot of frame 1551 appears as the first pass ends.
  ASSERT_TRUE(
      Start(tmux, 40, 12, "COLORTERM=truecolor", "--loop --fps max --stats --screenshot 1551:" + File("last.png")));
  ASSERT_TRUE(OnFlight(tmux));
  ASSERT_TRUE(testing::WaitForFile(File("last.png")));
  // Past the first pass's end: a frame of the next pass's start shown.
  EXPECT_TRUE(WaitForFrame(tmux, 40, 12, false)) << "no second pass: " << raw_;
  EXPECT_EQ(tmux.Query("#{alternate_on}"), "1") << "still flying after the first pass";
  ASSERT_TRUE(tmux.SendKeys("x"));
  EXPECT_EQ(Status(), "0");
  const std::string err = ReadFile(File("err"));
  int pass = 0;
  int frame = 0;
  const auto at = err.find("; pass ");
  ASSERT_NE(at, std::string::npos) << err;
  ASSERT_EQ(std::sscanf(err.c_str() + at, "; pass %d ended after frame %d", &pass, &frame), 2) << err;
  EXPECT_GE(pass, 2) << err;
  EXPECT_GE(frame, kFirstFrame);
  EXPECT_LE(frame, kLastFrame);
}

// A terminal read far slower than the frames come: the run keeps its pace,
// the terminal gets whole frames, and the ones it couldn't take are dropped;
// every byte the host counts is a byte the terminal got.
TEST(TerminalSlowReaderTest, DropsFramesInsteadOfQueueingThem) {
  testing::ChildProcess child;
  const int terminal = child.OpenTerminal(true);
  ASSERT_GE(terminal, 0);
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  ASSERT_EQ(ioctl(terminal, TIOCSWINSZ, &size), 0);
  termios modes{};
  ASSERT_EQ(tcgetattr(terminal, &modes), 0);
  modes.c_oflag &= static_cast<tcflag_t>(~OPOST);  // bytes as written
  ASSERT_EQ(tcsetattr(terminal, TCSANOW, &modes), 0);
  ASSERT_TRUE(child.Start({testing::CloudplaneBinary(), "--terminal", "--fps", "700", "--stats"},
                          {"TERM=xterm-256color", "COLORTERM=truecolor"}));
  // About 250 KB a second.
  std::uint64_t bytesRead = 0;
  char buffer[1024];
  for (;;) {
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;
    bytesRead += static_cast<std::uint64_t>(n);
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  const testing::ProcessResult result = child.Wait();
  ASSERT_EQ(result.exitCode, 0) << result.err;
  int drawn = 0;
  int dropped = 0;
  unsigned long long written = 0;
  ASSERT_EQ(std::sscanf(result.err.c_str(), "terminal: %d frames drawn, %d dropped, %llu bytes written", &drawn,
                        &dropped, &written),
            3)
      << result.err;
  EXPECT_EQ(drawn + dropped, kFrameCount);
  EXPECT_GT(drawn, 10);
  EXPECT_GT(dropped, kFrameCount / 2);
  EXPECT_EQ(written, bytesRead);
}

}  // namespace
}  // namespace cloudplane
