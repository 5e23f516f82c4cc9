#include "web/host/web_remaster.h"

#include <algorithm>

namespace cloudplane {

void WebRemaster::Reset(double fps, bool endless) {
  dac_.reset();
  clock_ = RemasterClock(fps, endless);
}

std::optional<double> WebRemaster::CounterAt(double shownAtMs) {
  if (!clock_.Started()) return std::nullopt;
  const double counter = clock_.CounterAt(shownAtMs / 1e3);
  return clock_.Endless() ? counter : std::min(counter, kRemasterLastCounter);
}

WebRemaster& PageRemaster() {
  static WebRemaster remaster;
  return remaster;
}

}  // namespace cloudplane
