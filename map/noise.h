// The map's noise generator: a 31-bit multiplicative congruential generator.
//
// NoiseSeed is the program-wide state; set it (the program uses 2), then each
// NextNoise() advances it by state = state * 16807 mod 2^32, masked to 31 bits,
// and returns bits 8-23 of the new state as a signed 16-bit value.
#pragma once

#include <cstdint>

namespace cloudplane {

extern std::uint32_t NoiseSeed;

std::int16_t NextNoise();

// Displacement for a square of half side h (1-128) and noise value r:
// floor(r * 4h / 65536), the upper half of the signed 32-bit product.
constexpr int Displacement(std::int16_t r, std::uint16_t h) {
  const std::int32_t product = std::int32_t{r} * std::int32_t{static_cast<std::int16_t>(4 * h)};
  return product >> 16;
}

}  // namespace cloudplane
