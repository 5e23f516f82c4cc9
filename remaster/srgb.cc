#include "remaster/srgb.h"

#include <algorithm>
#include <cmath>

namespace cloudplane {

double SrgbToLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

double LinearToSrgb(double linear) {
  const double v = std::clamp(linear, 0.0, 1.0);
  return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

std::uint8_t EncodeSrgb8(double linear, double offset) {
  // The cast truncates, so offset sets the rounding; linear 1.0 with 0.5 gives 255.5, capped to
  // 255.
  return static_cast<std::uint8_t>(std::min(LinearToSrgb(linear) * 255.0 + offset, 255.0));
}

std::uint16_t EncodeSrgb10(double linear) {
  return static_cast<std::uint16_t>(std::clamp(std::floor(1023.0 * LinearToSrgb(linear) + 0.5), 0.0, 1023.0));
}

}  // namespace cloudplane
