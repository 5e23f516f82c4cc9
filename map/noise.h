// The map's noise generator: a 31-bit multiplicative congruential generator.
//
// NextNoise(noiseSeed) advances the generator's state by state = state *
// 16807 mod 2^32, masked to 31 bits, and returns bits 8-23 of the new state
// as a signed 16-bit value. The state is the caller's: the program keeps its
// own in NoiseSeed (driver/noise_seed.h) and sets it to 2; any other map build
// (BuildMapFromSeed) has one of its own, so builds on several threads never
// meet.
#pragma once

#include <cstdint>

namespace cloudplane {

std::int16_t NextNoise(std::uint32_t& noiseSeed);

// Displacement for a square of half side h (1-128) and noise value r:
// floor(r * 4h / 65536), the upper half of the signed 32-bit product.
constexpr int Displacement(std::int16_t r, std::uint16_t h) {
  const std::int32_t product = std::int32_t{r} * std::int32_t{static_cast<std::int16_t>(4 * h)};
  return product >> 16;
}

}  // namespace cloudplane
