/*
 * Restarts the DAC and clock for each run, and reads a capped counter from that clock.
 */
#include "web/host/web_remaster.h"

#include <algorithm>

namespace cloudplane {

void WebRemaster::Reset(double fps) {
  // Dac() returns nullptr again until the next SetDac, not the last run's table.
  dac_.reset();
  clock_ = RemasterClock(fps);
}

std::optional<double> WebRemaster::CounterAt(double shownAtMs) {
  if (!clock_.Started()) return std::nullopt;
  return std::min(clock_.CounterAt(shownAtMs / 1e3), kRemasterLastCounter);
}

WebRemaster& PageRemaster() {
  static WebRemaster remaster;
  return remaster;
}

}  // namespace cloudplane
