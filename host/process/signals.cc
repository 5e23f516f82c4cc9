#include "host/process/signals.h"

#include <csignal>
#include <initializer_list>

#include "host/process/exit_codes.h"

namespace cloudplane {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void HandleStop(int signal) {
  if (stopSignal == 0) stopSignal = signal;
}

}  // namespace

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = HandleStop;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal the parent chose to ignore stays ignored (nohup, a shell's
    // background job).
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

int StopSignal() { return stopSignal; }

int StopExitCode() {
  if (stopSignal == SIGINT) return kExitInterrupt;
  if (stopSignal == SIGTERM) return kExitTerminate;
  if (stopSignal == SIGHUP) return kExitHangup;
  return kExitOk;
}

}  // namespace cloudplane
