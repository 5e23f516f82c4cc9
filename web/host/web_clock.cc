/*
 * Converts between the browser's fractional milliseconds and the pacer's whole nanoseconds, so 1.5
 * ms becomes 1,500,000 ns.
 */
#include "web/host/web_clock.h"

#include <emscripten.h>

namespace {

EM_JS(double, cloudplane_now_ms, (), { return performance.now(); });

EM_ASYNC_JS(void, cloudplane_sleep_until_ms, (double dueMs), { await CloudplanePage.frameAtOrAfter(dueMs); });

}  // namespace

namespace cloudplane {

std::chrono::nanoseconds WebClock::Now() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::duration<double, std::milli>(cloudplane_now_ms()));
}

// `when` is a point on Now()'s timeline, not a delay; the C++ stack stays suspended until the
// promise resolves.
void WebClock::SleepUntil(std::chrono::nanoseconds when) const {
  cloudplane_sleep_until_ms(std::chrono::duration<double, std::milli>(when).count());
}

}  // namespace cloudplane
