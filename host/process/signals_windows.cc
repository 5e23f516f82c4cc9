// The stop signals on Windows: the console's control events. Ctrl+C and
// Ctrl+Break stand for SIGINT; so does closing the console window, logging
// off or shutting down, where the handler holds the process until the run
// has ended cleanly (Windows ends a process as soon as its handler returns
// from such an event, and a few seconds after it in any case). A Ctrl+C that
// the process was started to ignore stays ignored: Windows then doesn't
// call the handler for it.
#include <windows.h>

#include <atomic>
#include <csignal>

#include "host/process/exit_codes.h"
#include "host/process/signals.h"

namespace cloudplane {
namespace {

std::atomic<int> stopSignal{0};

BOOL WINAPI HandleControl(DWORD event) {
  int expected = 0;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      stopSignal.compare_exchange_strong(expected, SIGINT);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      stopSignal.compare_exchange_strong(expected, SIGINT);
      // The main thread ends the run after its frame and exits the process.
      Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void InstallStopSignals() { SetConsoleCtrlHandler(HandleControl, TRUE); }

int StopSignal() { return stopSignal.load(); }

int StopExitCode() {
  if (stopSignal.load() == SIGINT) return kExitInterrupt;
  if (stopSignal.load() == SIGTERM) return kExitTerminate;
  return kExitOk;
}

}  // namespace cloudplane
