#include "host/process/steady_clock.h"

#include "host/platform/signals.h"

namespace cloudplane {

std::chrono::nanoseconds SteadyClock::Now() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyClock::SleepUntil(std::chrono::nanoseconds when) const {
  // A stop signal ends the sleep at once, however long the frame.
  for (std::chrono::nanoseconds now = Now(); now < when && !WaitForStopSignal(when - now); now = Now()) {
  }
}

}  // namespace cloudplane
