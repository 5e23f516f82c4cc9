// The map as it stands after each step of the build from seed 2, for tests
// that look inside BuildMap: the preset grid, the subdivided map and the
// smoothed map. Each is built once per test process and shared.
#pragma once

#include <cstdint>

#include "core/block.h"

namespace cloudplane::testing {

// All cells unset (255) except the 4x4 grid of 128s every 64 cells.
Block PresetMap();

// PresetMap() subdivided as one square of size 256 from noise state 2, and
// the state it left behind.
const Block& SubdividedMap();
std::uint32_t SeedAfterSubdivision();

// SubdividedMap() smoothed with bias 20.
const Block& SmoothedMap();

}  // namespace cloudplane::testing
