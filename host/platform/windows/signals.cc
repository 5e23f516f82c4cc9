// The stop signals on Windows: the console's control events. Ctrl+C and
// Ctrl+Break stand for SIGINT; so does closing the console window, logging
// off or shutting down, where the handler holds the process until the run
// has ended cleanly (Windows ends a process as soon as its handler returns
// from such an event, and a few seconds after it in any case). A Ctrl+C that
// the process was started to ignore stays ignored: Windows then doesn't
// call the handler for it. An event object wakes the waits; the waits that
// end at a time use a high-resolution waitable timer, since Windows' own
// sleeps wake in steps of its 15.6 ms tick, too coarse for a 14.3 ms
// refresh.
#include "host/platform/signals.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>

namespace cloudplane {
namespace {

std::atomic<int> stopSignal{0};

// Set for good by the first stop signal.
HANDLE StopEvent() {
  static HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

// CreateWaitableTimerExW's flag for a high-resolution timer (Windows 10
// 1803 on), which mingw-w64 10's headers predate.
constexpr DWORD kHighResolutionTimer = 0x00000002;

// The calling thread's timer: high-resolution where the system has them,
// else a plain one with the system tick set to 1 ms for the rest of the
// process. It lives as long as its thread; the system closes it with the
// process.
HANDLE ThreadTimer() {
  thread_local HANDLE timer = [] {
    HANDLE fine = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
    if (fine != nullptr) return fine;
    timeBeginPeriod(1);
    return CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  }();
  return timer;
}

void RecordStop() {
  int expected = 0;
  stopSignal.compare_exchange_strong(expected, SIGINT);
  SetEvent(StopEvent());
}

BOOL WINAPI HandleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      RecordStop();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      RecordStop();
      // The main thread ends the run after its frame and exits the process.
      Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void InstallStopSignals() {
  StopEvent();
  SetConsoleCtrlHandler(HandleControl, TRUE);
}

int StopSignal() { return stopSignal.load(); }

bool WaitForStopSignal(std::chrono::nanoseconds timeout) {
  if (StopSignal() != 0 || timeout.count() <= 0) return StopSignal() != 0;
  HANDLE timer = ThreadTimer();
  // Relative due times are negative, in 100 ns units.
  LARGE_INTEGER due;
  due.QuadPart = -std::max<LONGLONG>(1, timeout.count() / 100);
  if (timer != nullptr && SetWaitableTimerEx(timer, &due, 0, nullptr, nullptr, nullptr, 0) != 0) {
    const std::array<HANDLE, 2> handles = {StopEvent(), timer};
    WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE);
  } else {
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    WaitForSingleObject(StopEvent(), static_cast<DWORD>(milliseconds));
  }
  return StopSignal() != 0;
}

int StopSignalDescriptor() { return -1; }

// Nothing is left to undo: a temporary file goes with its handle, and the
// console's modes were never changed.
void CleanUpForExit() {}

}  // namespace cloudplane
