#include "host/terminal/terminal_output.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

#include "host/terminal/terminal_restore.h"

namespace cloudplane {
namespace {

std::atomic<bool> resized{false};
std::atomic<const WakePipe*> resizeWake{nullptr};
struct sigaction previousSuspend {};

extern "C" void NoteTerminalResize(int /*signal*/) {
  resized = true;
  const WakePipe* wake = resizeWake;
  if (wake != nullptr) wake->Notify();
}

// Ctrl+Z: the ordinary screen back while the process is stopped, the
// flight's again, whole, once it goes on.
extern "C" void SuspendTerminalRun(int signal) {
  LeaveScreenNow();
  // The process's own suspend (its keyboard modes back, then the stop)
  // returns once the process is continued.
  if ((previousSuspend.sa_flags & SA_SIGINFO) != 0) {
    previousSuspend.sa_sigaction(signal, nullptr, nullptr);
  } else if (previousSuspend.sa_handler != SIG_DFL && previousSuspend.sa_handler != SIG_IGN) {
    previousSuspend.sa_handler(signal);
  } else {
    raise(SIGSTOP);
  }
  EnterScreenNow();
  NoteTerminalResize(SIGWINCH);
}

}  // namespace

int OpenTerminalOutput(std::string& error) {
  if (!isatty(STDOUT_FILENO)) {
    error = "standard output is not a terminal";
    return -1;
  }
  std::array<char, 256> name{};
  if (ttyname_r(STDOUT_FILENO, name.data(), name.size()) != 0) {
    error = std::string("cannot name the terminal: ") + std::strerror(errno);
    return -1;
  }
  const int fd = open(name.data(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) error = std::string(name.data()) + ": " + std::strerror(errno);
  return fd;
}

void TerminalSize(int fd, int& columns, int& rows, int& pixelWidth, int& pixelHeight) {
  winsize size{};
  const bool known = ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0;
  columns = known ? size.ws_col : 80;
  rows = known ? size.ws_row : 24;
  pixelWidth = known ? size.ws_xpixel : 0;
  pixelHeight = known ? size.ws_ypixel : 0;
}

bool SameTerminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  return isatty(a) && isatty(b) && fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}

ResizeWatch::ResizeWatch(const WakePipe& wake) {
  resizeWake = &wake;
  struct sigaction action {};
  action.sa_handler = NoteTerminalResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
  // A suspend that was ignored when the program started stays ignored.
  if (sigaction(SIGTSTP, nullptr, &previousSuspend) == 0 && previousSuspend.sa_handler != SIG_IGN) {
    struct sigaction suspend {};
    suspend.sa_handler = SuspendTerminalRun;
    sigemptyset(&suspend.sa_mask);
    suspend.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &suspend, nullptr);
  }
}

ResizeWatch::~ResizeWatch() {
  signal(SIGWINCH, SIG_DFL);
  if (previousSuspend.sa_handler != SIG_IGN) sigaction(SIGTSTP, &previousSuspend, nullptr);
  resizeWake = nullptr;
}

bool TakeResize() { return resized.exchange(false); }

}  // namespace cloudplane
