/*
 * Does the timing of recordings in whole-number arithmetic: a rate becomes a reduced fraction
 * once, and later sums multiply before they divide, so no error builds up over a long run.
 */
#include "host/capture/recording_rate.h"

#include <cmath>
#include <numeric>

#include "machine/virtual_pc.h"

namespace cloudplane {

Rate RateOf(double perSecond) {
  // 59.94 becomes 59940 thousandths; the common divisor with 1000 is 20, which gives 2997/50.
  const auto thousandths = static_cast<std::int64_t>(std::llround(perSecond * 1000));
  const std::int64_t common = std::gcd(thousandths, std::int64_t{1000});
  return Rate{thousandths / common, 1000 / common};
}

Rate RefreshRateOf(const Options& options) {
  if (options.fpsGiven && options.fps) return RateOf(*options.fps);
  const std::int64_t common = std::gcd(kVgaRefreshRate.perSecondNumerator, kVgaRefreshRate.perSecondDenominator);
  return Rate{kVgaRefreshRate.perSecondNumerator / common, kVgaRefreshRate.perSecondDenominator / common};
}

std::int64_t RoundedTime(std::int64_t k, const Rate& rate, std::int64_t units) {
  // k x denominator / numerator seconds, in units, rounded half up.
  const std::int64_t twice = 2 * k * rate.denominator * units;
  // Refresh 2 at 30/1 in centiseconds: twice is 400, and (400 + 30) / 60 gives 7 for 6.67.
  return (twice + rate.numerator) / (2 * rate.numerator);
}

bool PictureBefore(std::int64_t n, const Rate& output, std::int64_t frames, const Rate& refresh) {
  // n x out.den / out.num < frames x rate.den / rate.num
  return n * output.denominator * refresh.numerator < frames * refresh.denominator * output.numerator;
}

}  // namespace cloudplane
