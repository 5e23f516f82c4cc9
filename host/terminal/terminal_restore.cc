#include "host/terminal/terminal_restore.h"

#include <fcntl.h>
#include <poll.h>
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

// The descriptor is the writer's, which never blocks: a full terminal is
// given a moment to take the bytes.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd writable{fd, POLLOUT, 0};
      if (poll(&writable, 1, 200) > 0) continue;
    }
    if (n <= 0) return;  // a full or gone terminal: as far as it goes
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The writer thread runs on while the crash takes its course (a sanitizer's
// report takes a while): its descriptor is pointed at /dev/null first, so
// nothing it writes from then on lands on the ordinary screen, and the
// terminal is told through a copy. A write of the writer's already under
// way ends before this one starts; CAN ends an escape sequence it left cut
// short.
void LeaveScreenFor(int screen) {
  const int terminal = dup(screen);
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere >= 0) {
    dup2(nowhere, screen);
    close(nowhere);
  }
  if (terminal < 0) return;
  WriteAll(terminal, "\x18");
  WriteAll(terminal, kLeaveScreen);
  close(terminal);
}

extern "C" void LeaveScreenOnCrash(int signal) {
  const int savedErrno = errno;
  const int screen = screenFd.exchange(-1);
  if (screen >= 0) LeaveScreenFor(screen);
  errno = savedErrno;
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
