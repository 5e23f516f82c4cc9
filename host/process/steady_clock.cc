#include "host/process/steady_clock.h"

#include <thread>

namespace cloudplane {

std::chrono::nanoseconds SteadyClock::Now() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyClock::SleepUntil(std::chrono::nanoseconds when) const {
  std::this_thread::sleep_until(
      std::chrono::steady_clock::time_point(std::chrono::duration_cast<std::chrono::steady_clock::duration>(when)));
}

}  // namespace cloudplane
