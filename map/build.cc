#include "map/build.h"

#include "map/smooth.h"
#include "map/subdivide.h"

namespace cloudplane {

void BuildMap(Block& map, std::uint32_t& noiseSeed) {
  map.bytes.fill(kUnsetCell);
  for (unsigned i = 0; i < 4; ++i) {
    for (unsigned j = 0; j < 4; ++j) {
      map[static_cast<std::uint16_t>(i * 16384 + j * 64)] = kPresetCell;
    }
  }
  SubdivideSquare(map, 0, 256, noiseSeed);
  SmoothMap(map, kSmoothBias);
  for (auto& cell : map.bytes) {
    if (cell < kMapFloor) cell = kMapFloor;
  }
}

void BuildMapFromSeed(Block& map, std::uint32_t seed, std::uint32_t& noiseSeed) {
  noiseSeed = seed;
  BuildMap(map, noiseSeed);
}

void BuildMapFromSeed(Block& map, std::uint32_t seed) {
  std::uint32_t noiseSeed = seed;
  BuildMap(map, noiseSeed);
}

}  // namespace cloudplane
