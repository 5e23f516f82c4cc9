// SteadyClock: the process's monotonic clock for BasicPacer (screen/pacer.h),
// and Pacer, the pacer on it that the native hosts use.
//
// Now() is the steady clock's time; SleepUntil() sleeps the calling thread
// until that time, or until a stop signal (signals.h) comes: after one it
// returns at once, so a run that waits for a long frame still ends promptly.
#pragma once

#include <chrono>

#include "screen/pacer.h"

namespace cloudplane {

struct SteadyClock {
  std::chrono::nanoseconds Now() const;
  void SleepUntil(std::chrono::nanoseconds when) const;
};

using Pacer = BasicPacer<SteadyClock>;

}  // namespace cloudplane
