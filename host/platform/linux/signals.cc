#include "host/platform/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <initializer_list>
#include <thread>

#include "host/platform/linux/temporaries.h"
#include "host/platform/terminal_modes.h"

namespace cloudplane {
namespace {

volatile std::sig_atomic_t stopSignal = 0;
// Written once by the first stop signal and never read, so its read end
// stays readable: a latch that poll() can wait for.
int stopPipe[2] = {-1, -1};

// The actions the ending signals had before, for the handler to hand on to.
std::array<struct sigaction, NSIG> previousActions{};

// An alternate stack for the main thread's handlers, so that a stack
// overflow can still clean up.
alignas(16) std::array<char, 64 * 1024> handlerStack{};

bool Ignored(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

extern "C" void HandleStop(int signal) {
  const int savedErrno = errno;
  if (stopSignal == 0) stopSignal = signal;
  if (stopPipe[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(stopPipe[1], &byte, 1);
  }
  errno = savedErrno;
}

bool IsFault(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL || signal == SIGTRAP ||
         signal == SIGSYS;
}

extern "C" void HandleEnding(int signal, siginfo_t* info, void* /*context*/) {
  CleanUpForExit();
  sigaction(signal, &previousActions[static_cast<std::size_t>(signal)], nullptr);
  // A fault the kernel raised comes back when the instruction runs again; a
  // signal that was sent (kill, raise, abort) is sent again, to take effect
  // once this handler returns.
  if (!(IsFault(signal) && info != nullptr && info->si_code > 0)) raise(signal);
}

extern "C" void HandleSuspend(int signal) {
  const int savedErrno = errno;
  SuspendKeyboardModes();
  // Stop the way Ctrl+Z stops, then carry on here once continued.
  struct sigaction mine {};
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(signal, &stop, &mine);
  // Blocked while its handler runs, the signal waits until unblocked below,
  // where the process stops; so raise() returns here.
  raise(signal);
  // cppcheck-suppress unreachableCode
  sigset_t unblock;
  sigset_t previous;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  pthread_sigmask(SIG_UNBLOCK, &unblock, &previous);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  sigaction(signal, &mine, nullptr);
  ResumeKeyboardModes();
  errno = savedErrno;
}

extern "C" void HandleContinue(int /*signal*/) { ResumeKeyboardModes(); }

void Install(int signal, void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallStopSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;

  if (pipe2(stopPipe, O_CLOEXEC) == 0) {
    fcntl(stopPipe[1], F_SETFL, fcntl(stopPipe[1], F_GETFL) | O_NONBLOCK);
  } else {
    stopPipe[0] = stopPipe[1] = -1;
  }
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // No SA_RESTART: a blocking call ends with EINTR instead of going on.
    if (!Ignored(signal)) Install(signal, HandleStop);
  }

  // Unless one is set already (a sanitizer sets its own).
  stack_t alternate{};
  if (sigaltstack(nullptr, &alternate) == 0 && (alternate.ss_flags & SS_DISABLE) != 0) {
    alternate.ss_sp = handlerStack.data();
    alternate.ss_size = handlerStack.size();
    alternate.ss_flags = 0;
    sigaltstack(&alternate, nullptr);
  }
  for (const int signal : {SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGSEGV, SIGBUS,
                           SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
    auto& previous = previousActions[static_cast<std::size_t>(signal)];
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_sigaction = HandleEnding;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
  Install(SIGXFSZ, SIG_IGN);
  if (!Ignored(SIGTSTP)) Install(SIGTSTP, HandleSuspend, SA_RESTART);
  Install(SIGCONT, HandleContinue, SA_RESTART);
}

int StopSignal() { return stopSignal; }

int StopSignalDescriptor() { return stopPipe[0]; }

bool WaitForStopSignal(std::chrono::nanoseconds timeout) {
  if (stopSignal != 0) return true;
  if (timeout <= std::chrono::nanoseconds::zero()) return false;
  if (stopPipe[0] < 0) {
    // No pipe to wait on: look at the flag now and then.
    constexpr std::chrono::nanoseconds kStep = std::chrono::milliseconds(10);
    for (; timeout > std::chrono::nanoseconds::zero() && stopSignal == 0; timeout -= kStep) {
      std::this_thread::sleep_for(std::min(timeout, kStep));
    }
    return stopSignal != 0;
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  timespec wait{};
  wait.tv_sec = static_cast<std::time_t>(seconds.count());
  wait.tv_nsec = static_cast<long>((timeout - seconds).count());
  pollfd stop{stopPipe[0], POLLIN, 0};
  ppoll(&stop, 1, &wait, nullptr);
  return stopSignal != 0;
}

void CleanUpForExit() {
  const int savedErrno = errno;
  SuspendKeyboardModes();
  RemoveTemporaries();
  errno = savedErrno;
}

}  // namespace cloudplane
