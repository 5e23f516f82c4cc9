// Rate: a recording's rates as exact fractions, so time stamps and delays
// never drift: the emulated refresh rate (the VGA's 25,175,000 / 359,200 Hz
// unless --fps set another) and the pictures a second of --output-fps.
#pragma once

#include <cstdint>

#include "host/process/options.h"

namespace cloudplane {

// `numerator` / `denominator` a second, reduced.
struct Rate {
  std::int64_t numerator = 1;
  std::int64_t denominator = 1;
};

// A positive rate as a fraction in thousandths, reduced (29.97 is 2997/100).
Rate RateOf(double perSecond);

// The emulated refresh rate of the options.
Rate RefreshRateOf(const Options& options);

// The moment of refresh `k` at `rate`, in whole units of 1 / `units` s,
// rounded to the nearest: RoundedTime(k, rate, 100) is centiseconds.
std::int64_t RoundedTime(std::int64_t k, const Rate& rate, std::int64_t units);

// Whether output picture n, at `output` pictures a second, comes before the
// end of the first `frames` refreshes at `refresh`: n / output < frames /
// refresh, exactly.
bool PictureBefore(std::int64_t n, const Rate& output, std::int64_t frames, const Rate& refresh);

}  // namespace cloudplane
