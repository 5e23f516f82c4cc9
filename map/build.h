// BuildMap: the finished 256x256 cloud map, from the current NoiseSeed.
//
// Fills every cell unset, presets a 4x4 grid of 128s, subdivides the whole
// map as one square, smooths with bias 20 and floors every cell at 129.
// The previous content of the block doesn't matter.
#pragma once

#include "core/block.h"

namespace cloudplane {

// The seed the program gives NoiseSeed before the one map build.
inline constexpr std::uint32_t kMapSeed = 2;
inline constexpr std::uint8_t kPresetCell = 128;
inline constexpr std::uint8_t kMapFloor = 129;
inline constexpr std::int16_t kSmoothBias = 20;

void BuildMap(Block& map);

}  // namespace cloudplane
