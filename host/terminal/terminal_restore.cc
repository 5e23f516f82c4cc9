#include "host/terminal/terminal_restore.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>

namespace cloudplane {
namespace {

// Written before the handlers can see them, read only by the handler.
termios savedModes{};
std::atomic<int> inputFd{-1};
std::atomic<int> screenFd{-1};

constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
std::array<struct sigaction, kCrashSignals.size()> previousActions{};

extern "C" void RestoreOnCrash(int signal) {
  const int screen = screenFd.exchange(-1);
  if (screen >= 0) {
    [[maybe_unused]] const ssize_t written = write(screen, kLeaveScreen.data(), kLeaveScreen.size());
  }
  const int input = inputFd.exchange(-1);
  if (input >= 0) tcsetattr(input, TCSANOW, &savedModes);
  // The signal again, to whoever had it before (the default action, or a
  // sanitizer's report): it is blocked while this handler runs, so it is
  // delivered as the handler returns.
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    if (kCrashSignals[i] == signal) sigaction(signal, &previousActions[i], nullptr);
  }
  raise(signal);
}

}  // namespace

void RememberInputModes(int fd, const termios& saved) {
  savedModes = saved;
  inputFd = fd;
}

void ForgetInputModes() { inputFd = -1; }

void RememberScreen(int fd) { screenFd = fd; }

void ForgetScreen() { screenFd = -1; }

void InstallCrashRestore() {
  struct sigaction action {};
  action.sa_handler = RestoreOnCrash;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) sigaction(kCrashSignals[i], &action, &previousActions[i]);
}

}  // namespace cloudplane
