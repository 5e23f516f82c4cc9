// Recursive square subdivision: the map's fractal structure.
//
// SubdivideSquare(map, corner, size, noiseSeed) fills the edge midpoints still holding
// kUnsetCell and always the centre of the square, from the corner means plus
// a noise displacement (NextNoise on `noiseSeed`, which it advances), then
// recurses into the four quadrants down to size 2.
// Both axes wrap modulo 256, so the result tiles without a seam.
#pragma once

#include <cstdint>

#include "core/block.h"

namespace cloudplane {

inline constexpr std::uint8_t kUnsetCell = 255;

void SubdivideSquare(Block& map, std::uint16_t corner, std::uint16_t size, std::uint32_t& noiseSeed);

}  // namespace cloudplane
