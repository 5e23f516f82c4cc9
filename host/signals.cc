/*
 * Keeps a stop signal in one flag that the handler writes and the run reads back, as a number or
 * as an exit code.
 */
#include "host/signals.h"

#include <csignal>

#include "host/exit_codes.h"

namespace cloudplane {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void HandleStop(int signal) {
  // Once set, the flag keeps its signal: a SIGTERM after a SIGINT still exits with 130.
  if (stopSignal == 0) stopSignal = signal;
}

}  // namespace

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = HandleStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() { return stopSignal; }

int StopExitCode() {
  if (stopSignal == SIGINT) return kExitInterrupt;
  if (stopSignal == SIGTERM) return kExitTerminate;
  return kExitOk;
}

}  // namespace cloudplane
