// WebClock: the browser's clock for BasicPacer, driven by animation frames.
//
// Now() reads performance.now(). SleepUntil() hands the page back to the
// browser and resumes (through Asyncify) in the first animation frame at or
// after the given time, so every refresh lands on one of the display's own
// frames and the newest refresh is the one on screen. WebPacer is the
// desktop host's pacer on this clock.
#pragma once

#include <chrono>

#include "screen/pacer.h"

namespace cloudplane {

struct WebClock {
  std::chrono::nanoseconds Now() const;
  void SleepUntil(std::chrono::nanoseconds when) const;
};

using WebPacer = BasicPacer<WebClock>;

}  // namespace cloudplane
