// BasicPacer: holds refreshes to a fixed rate without drift.
//
// Refresh n is due at start + n / rate, counted from the first Wait(), so
// rounding never accumulates. When the caller falls more than a quarter
// second behind (a stalled window, a suspended process), the count restarts
// from now rather than rushing to catch up. Any rate above 0 works, however
// small (refreshes too far out are due in a century). The clock is a parameter (Now() and
// SleepUntil(), both in nanoseconds): the process's steady clock
// (host/process/steady_clock.h), the browser's animation frames, or a test's.
// LastDue() is when the refresh the last Wait() was for was due.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace cloudplane {

template <typename Clock>
class BasicPacer {
 public:
  using Duration = std::chrono::nanoseconds;

  BasicPacer(double hz, Clock& clock) : clock_(clock), hz_(hz) {}

  // Returns at the time of the next refresh.
  void Wait() {
    const Duration now = clock_.Now();
    if (refreshes_ == 0) {
      start_ = now;
    } else {
      const Duration due = DueTime(refreshes_);
      if (now - due > std::chrono::milliseconds(250)) {
        start_ = now;
        refreshes_ = 0;
      } else if (due > now) {
        clock_.SleepUntil(due);
      }
    }
    ++refreshes_;
  }

  // When the refresh the last Wait() returned for was due (it may have
  // returned later, when the caller was behind).
  Duration LastDue() const { return DueTime(refreshes_ > 0 ? refreshes_ - 1 : 0); }

  Duration DueTime(std::uint64_t refresh) const {
    // A very slow rate puts later refreshes further out than a nanosecond
    // count holds: they are due in about a century, which is never.
    constexpr double kNever = 4e18;
    const double offset = std::min(static_cast<double>(refresh) * 1e9 / hz_, kNever);
    return start_ + Duration(static_cast<std::int64_t>(offset));
  }

 private:
  Clock& clock_;
  double hz_;
  Duration start_{};
  std::uint64_t refreshes_ = 0;
};

}  // namespace cloudplane
