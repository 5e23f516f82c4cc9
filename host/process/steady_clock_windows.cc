#include <windows.h>

#include <algorithm>
#include <thread>

#include "host/process/steady_clock.h"

namespace cloudplane {
namespace {

// CreateWaitableTimerExW's flag for a high-resolution timer (Windows 10
// 1803 on), which mingw-w64 10's headers predate.
constexpr DWORD kHighResolutionTimer = 0x00000002;

// A waitable timer for the calling thread: Sleep() and the default timers
// wake in steps of the system's 15.6 ms tick, too coarse for a 14.3 ms
// refresh. A high-resolution timer (Windows 10 1803 on) wakes within a
// fraction of a millisecond; older systems get a plain timer with the
// system tick set to 1 ms for the rest of the process. The handle lives as
// long as its thread; the system closes it with the process.
HANDLE ThreadTimer() {
  thread_local HANDLE timer = [] {
    HANDLE fine = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
    if (fine != nullptr) return fine;
    timeBeginPeriod(1);
    return CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  }();
  return timer;
}

}  // namespace

std::chrono::nanoseconds SteadyClock::Now() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyClock::SleepUntil(std::chrono::nanoseconds when) const {
  const std::chrono::nanoseconds left = when - Now();
  if (left.count() <= 0) return;
  // Relative due times are negative, in 100 ns units.
  LARGE_INTEGER due;
  due.QuadPart = -std::max<LONGLONG>(1, left.count() / 100);
  HANDLE timer = ThreadTimer();
  if (timer == nullptr || SetWaitableTimerEx(timer, &due, 0, nullptr, nullptr, nullptr, 0) == 0 ||
      WaitForSingleObject(timer, INFINITE) != WAIT_OBJECT_0) {
    std::this_thread::sleep_for(left);
  }
}

}  // namespace cloudplane
