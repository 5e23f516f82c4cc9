// BuildMap: the finished 256x256 cloud map, from the noise generator's state.
//
// Fills every cell unset, presets a 4x4 grid of 128s, subdivides the whole
// map as one square, smooths with bias 20 and floors every cell at 129.
// The previous content of the block doesn't matter.
//
// BuildMapFromSeed is the one way to a map from a seed: it starts the state
// at `seed` and builds. The program passes its own NoiseSeed, which the build
// leaves where the program's build leaves it; every other map user (the
// remastered view, the icons, the map export, benchmarks) calls the form
// without a state, which keeps one of its own, so it may build a map on any
// thread at any moment of the run. The block belongs on the heap, never on a
// stack.
//
//   const auto map = std::make_unique<Block>();
//   BuildMapFromSeed(*map, kMapSeed);
#pragma once

#include "core/block.h"

namespace cloudplane {

// The seed the program starts its noise generator at before the one map build.
inline constexpr std::uint32_t kMapSeed = 2;
inline constexpr std::uint8_t kPresetCell = 128;
inline constexpr std::uint8_t kMapFloor = 129;
inline constexpr std::int16_t kSmoothBias = 20;

void BuildMap(Block& map, std::uint32_t& noiseSeed);

void BuildMapFromSeed(Block& map, std::uint32_t seed, std::uint32_t& noiseSeed);
void BuildMapFromSeed(Block& map, std::uint32_t seed);

}  // namespace cloudplane
