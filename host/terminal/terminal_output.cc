#include "host/terminal/terminal_output.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

namespace cloudplane {
namespace {

std::atomic<bool> resized{false};
std::atomic<const WakePipe*> resizeWake{nullptr};

extern "C" void HandleResize(int /*signal*/) {
  resized = true;
  const WakePipe* wake = resizeWake;
  if (wake != nullptr) wake->Notify();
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

void TerminalSize(int fd, int& columns, int& rows) {
  winsize size{};
  const bool known = ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0;
  columns = known ? size.ws_col : 80;
  rows = known ? size.ws_row : 24;
}

ResizeWatch::ResizeWatch(const WakePipe& wake) {
  resizeWake = &wake;
  struct sigaction action {};
  action.sa_handler = HandleResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
}

ResizeWatch::~ResizeWatch() {
  signal(SIGWINCH, SIG_DFL);
  resizeWake = nullptr;
}

bool TakeResize() { return resized.exchange(false); }

}  // namespace cloudplane
