// Signals against a headless run: a stop signal ends it promptly whatever
// it waits for; any other signal that ends the process first puts the
// terminal back and removes the temporaries; Ctrl+Z, bg and fg leave the
// run and the terminal as a user expects.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "driver/demo.h"
#include "tests/support/capture_support.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/limits.h"
#include "tests/support/process.h"

namespace cloudplane {
namespace {

using testing::ChildProcess;
using testing::CloudplaneBinary;
using testing::Eventually;
using testing::TempDir;

bool KeyboardModes(int terminal) {
  termios modes{};
  return tcgetattr(terminal, &modes) == 0 && (modes.c_lflag & (ICANON | ECHO)) == 0;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// Hidden names in `dir`: the temporaries of the files being written.
int Temporaries(const TempDir& dir) {
  int count = 0;
  for (const std::string& name : dir.Names()) count += name.starts_with(".") ? 1 : 0;
  return count;
}

// A stop signal ends a run that waits, however long it would wait: a paced
// frame of a whole second, signalled once its wait has begun (the first
// frame's screenshot written, the program asleep in its pacer), raw video
// for a reader that has stopped reading (a full pipe, which would hold the
// run for good), and videos being encoded, signalled well into the encoding
// (at frame 210, where the AV1 encoder holds a picture for a third of a
// second), whose encoders are not waited for. Each ends with the signal's
// exit code, no complaint and no temporary; how soon is measured in `make
// bench` (Stop/).
TEST(StopSignalTest, EndsEveryWait) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool stalledReader;
    bool inPoll;  // the wait is a sleep in poll
  };
  const Case kCases[] = {
      {"a frame a second long",
       {"--fps", "1", "--record", "DIR/run.gif", "--screenshot", "-1499:DIR/first.png"},
       false,
       true},
      {"raw video to a reader that stalls", {"--record", "-", "--screenshot", "1000:DIR/later.png"}, true, true},
      {"an H.264 video", {"--record", "DIR/run.mp4", "--screenshot", "-1290:DIR/first.png"}, false, false},
      {"an AV1 video", {"--record", "DIR/run.webm", "--screenshot", "-1290:DIR/first.png"}, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::string> argv{"/bin/sh", "-c", R"(exec "$0" --headless "$@" >"$OUT")", CloudplaneBinary()};
    for (const std::string& arg : c.args) argv.push_back(dir.Expand(arg));
    // The reader holds the pipe open and never reads.
    const std::string out = c.stalledReader ? dir / "stalled" : "/dev/null";
    int reader = -1;
    if (c.stalledReader) {
      ASSERT_EQ(mkfifo(out.c_str(), 0600), 0);
      reader = open(out.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(reader, 0);
    }
    ChildProcess child;
    // No leak check at the end, which takes its time under a sanitizer.
    ASSERT_TRUE(child.Start(argv, {"OUT=" + out, "ASAN_OPTIONS=detect_leaks=0"}));
    // Waiting: the pipe full, or the second frame's wait begun; and, for a
    // sleep, the program in it.
    ASSERT_TRUE(child.RunsUntil([&] {
      int unread = 0;
      const bool reached = c.stalledReader ? ioctl(reader, FIONREAD, &unread) == 0 && unread >= 65536
                                           : testing::FileSize(dir / "first.png") >= 0;
      return reached && (!c.inPoll || !child.ThreadsInPoll().empty());
    })) << child.Wait(1).err;
    child.Signal(SIGTERM);
    const auto result = child.Wait();
    EXPECT_FALSE(result.timedOut) << "still waiting";
    EXPECT_EQ(result.exitCode, 143) << result.err;
    EXPECT_EQ(result.err.find("cloudplane:"), std::string::npos) << result.err;
    EXPECT_EQ(Temporaries(dir), 0);
    if (reader >= 0) close(reader);
  }
}

// Every other signal that ends the process: it still ends by that signal
// (as a shell reports it), but the terminal has its modes back and no
// temporary is left. All runs at once, each on a terminal of its own.
TEST(EndingSignalTest, TerminalBackAndNoTemporaryLeft) {
  const int kSignals[] = {SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                          SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGTRAP,   SIGSYS};
  struct Run {
    int signal = 0;
    TempDir dir;
    ChildProcess child;
    int terminal = -1;
    termios before{};
  };
  std::vector<std::unique_ptr<Run>> runs;
  for (const int signal : kSignals) {
    auto run = std::make_unique<Run>();
    run->signal = signal;
    run->terminal = run->child.OpenTerminal();
    ASSERT_GE(run->terminal, 0);
    ASSERT_EQ(tcgetattr(run->terminal, &run->before), 0);
    const char* recording = runs.size() % 2 == 0 ? "run.gif" : "run.rgb";
    // No core files; a sanitizer must not take the crashes over.
    ASSERT_TRUE(run->child.Start(
        testing::Limited({"--core=0"}, {CloudplaneBinary(), "--headless", "--fps", "70", "--record",
                                        run->dir / recording, "--screenshot", "1000:" + (run->dir / "later.png")}),
        {"ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0"}));
    runs.push_back(std::move(run));
  }
  for (const auto& run : runs) {
    SCOPED_TRACE(sigabbrev_np(run->signal));
    ASSERT_TRUE(Eventually([&] {
      return KeyboardModes(run->terminal) && testing::FilesOpenIn(run->child.Pid(), run->dir.path()).size() == 2;
    })) << "the run never took the terminal";
    run->child.Signal(run->signal);
  }
  for (const auto& run : runs) {
    SCOPED_TRACE(sigabbrev_np(run->signal));
    const auto result = run->child.Wait();
    EXPECT_TRUE(result.signalled) << result.err;
    EXPECT_EQ(result.exitCode, 128 + run->signal) << result.err;
    termios after{};
    ASSERT_EQ(tcgetattr(run->terminal, &after), 0);
    EXPECT_TRUE(SameModes(after, run->before)) << "terminal left in keyboard modes";
    EXPECT_TRUE(run->dir.Names().empty());
  }
}

// The job of the run on `terminal`: the terminal's foreground process group
// while the run is in the foreground.
pid_t ForegroundJob(int terminal) { return tcgetpgrp(terminal); }

// Ctrl+Z (or a SIGSTOP) and `bg` in a shell with job control: the run goes
// on in the background and finishes on a key (a byte waiting on the
// terminal), putting the terminal back even from the background, instead of
// being stopped again for touching it. Ctrl+Z puts the modes back at once.
TEST(SuspendTest, StoppedThenBackgroundFinishes) {
  struct Case {
    const char* name;
    bool ctrlZ;  // else SIGSTOP, which no handler sees
  };
  constexpr Case kCases[] = {{"Ctrl+Z", true}, {"SIGSTOP", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ChildProcess shell;
    const int terminal = shell.OpenTerminal();
    ASSERT_GE(terminal, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(terminal, &before), 0);
    ASSERT_TRUE(
        shell.Start({"/bin/sh", "-c", R"(set -m; "$0" --headless --fps 200 --stats; bg; wait %1; echo "exit=$?")",
                     CloudplaneBinary()}));
    ASSERT_TRUE(Eventually([&] { return KeyboardModes(terminal); }));
    const pid_t job = ForegroundJob(terminal);
    ASSERT_NE(job, shell.Pid());
    if (c.ctrlZ) {
      ASSERT_EQ(write(terminal, "\x1a", 1), 1);
    } else {
      ASSERT_EQ(kill(-job, SIGSTOP), 0);
    }
    // The shell takes the terminal back once the job has stopped.
    ASSERT_TRUE(Eventually([&] { return ForegroundJob(terminal) == shell.Pid(); }));
    if (c.ctrlZ) {
      termios stopped{};
      ASSERT_EQ(tcgetattr(terminal, &stopped), 0);
      EXPECT_TRUE(SameModes(stopped, before)) << "stopped with the terminal in keyboard modes";
    }
    // A line typed meanwhile is a byte waiting for the background run.
    ASSERT_EQ(write(terminal, "x\n", 2), 2);
    const auto result = shell.Wait();
    EXPECT_FALSE(result.timedOut) << "the run stopped again";
    EXPECT_NE(result.out.find("exit=0"), std::string::npos) << result.out << result.err;
    EXPECT_EQ(result.err.find(std::to_string(kFrameCount) + " frames"), std::string::npos) << result.err;
    termios after{};
    ASSERT_EQ(tcgetattr(terminal, &after), 0);
    EXPECT_TRUE(SameModes(after, before));
  }
}

// Ctrl+Z, then `fg` from a shell that had put its own modes back: the run
// takes the keyboard modes again, so a single key ends it.
TEST(SuspendTest, StoppedThenForegroundTakesTheKeyboardAgain) {
  ChildProcess shell;
  const int terminal = shell.OpenTerminal();
  ASSERT_GE(terminal, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(terminal, &before), 0);
  ASSERT_TRUE(
      shell.Start({"/bin/sh", "-c", R"(set -m; "$0" --headless --fps 200 --stats; read line; fg; echo "exit=$?")",
                   CloudplaneBinary()}));
  ASSERT_TRUE(Eventually([&] { return KeyboardModes(terminal); }));
  ASSERT_EQ(write(terminal, "\x1a", 1), 1);
  ASSERT_TRUE(Eventually([&] { return ForegroundJob(terminal) == shell.Pid(); }));
  ASSERT_EQ(tcsetattr(terminal, TCSANOW, &before), 0);
  ASSERT_EQ(write(terminal, "\n", 1), 1);
  EXPECT_TRUE(Eventually([&] { return KeyboardModes(terminal); })) << "back in the foreground without the keyboard";
  ASSERT_EQ(write(terminal, "x", 1), 1);
  const auto result = shell.Wait();
  EXPECT_FALSE(result.timedOut);
  EXPECT_NE(result.out.find("exit=0"), std::string::npos) << result.out << result.err;
  EXPECT_EQ(result.err.find(std::to_string(kFrameCount) + " frames"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace cloudplane
