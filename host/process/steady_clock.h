// SteadyClock: the process's monotonic clock for BasicPacer (screen/pacer.h),
// and Pacer, the pacer on it that the native hosts use.
//
// Now() is the steady clock's time; SleepUntil() sleeps the calling thread
// until that time.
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
