#include "host/terminal/terminal_restore.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace cloudplane {
namespace {

std::atomic<int> screenFd{-1};

constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
std::array<struct sigaction, kCrashSignals.size()> previousActions{};

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a full or gone terminal: as far as it goes
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

extern "C" void LeaveScreenOnCrash(int signal) {
  const int screen = screenFd.exchange(-1);
  if (screen >= 0) WriteAll(screen, kLeaveScreen);
  // The signal again, to whoever had it before (the process's own handler,
  // a sanitizer's report, the default action): it is blocked while this
  // handler runs, so it is delivered as the handler returns.
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    if (kCrashSignals[i] == signal) sigaction(signal, &previousActions[i], nullptr);
  }
  raise(signal);
}

}  // namespace

void RememberScreen(int fd) { screenFd = fd; }

void ForgetScreen() { screenFd = -1; }

void LeaveScreenNow() {
  const int savedErrno = errno;
  const int screen = screenFd;
  if (screen >= 0) WriteAll(screen, kLeaveScreen);
  errno = savedErrno;
}

void EnterScreenNow() {
  const int savedErrno = errno;
  const int screen = screenFd;
  if (screen >= 0) WriteAll(screen, kEnterScreen);
  errno = savedErrno;
}

void InstallCrashRestore() {
  struct sigaction action {};
  action.sa_handler = LeaveScreenOnCrash;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    struct sigaction& previous = previousActions[i];
    if (sigaction(kCrashSignals[i], nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    sigaction(kCrashSignals[i], &action, nullptr);
  }
}

}  // namespace cloudplane
