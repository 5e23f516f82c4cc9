// LeakCheckOff: LeakSanitizer looks away from the calls into SDL.
//
// SDL loads the X, D-Bus and GL driver libraries, which keep memory of their
// own (D-Bus at start, the GL driver's caches at the first draws) to the end
// of the process and are unloaded before the leak check runs; LeakSanitizer
// would report that memory as leaks of this program. Allocations made on this
// thread while a LeakCheckOff lives are not reported. It guards the calls
// into SDL only; outside sanitizer builds it does nothing. cppcheck takes
// each guard for an unused variable; its lifetime is its use:
//
//   // cppcheck-suppress unusedVariable
//   const LeakCheckOff driverCaches;
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define CLOUDPLANE_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CLOUDPLANE_LSAN 1
#endif
#endif
#if CLOUDPLANE_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace cloudplane {

class LeakCheckOff {
 public:
#if CLOUDPLANE_LSAN
  LeakCheckOff() { __lsan_disable(); }
  ~LeakCheckOff() { __lsan_enable(); }
#else
  // Bodies of their own, not defaults: a trivial guard would be an unused variable.
  LeakCheckOff() {}   // NOLINT(modernize-use-equals-default)
  ~LeakCheckOff() {}  // NOLINT(modernize-use-equals-default)
#endif
  LeakCheckOff(const LeakCheckOff&) = delete;
  LeakCheckOff& operator=(const LeakCheckOff&) = delete;
};

}  // namespace cloudplane
