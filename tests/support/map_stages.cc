#include "tests/support/map_stages.h"

#include "map/build.h"
#include "map/smooth.h"
#include "map/subdivide.h"

namespace cloudplane::testing {
namespace {

struct Subdivided {
  Block map;
  std::uint32_t seed;
};

const Subdivided& SubdividedStage() {
  static const Subdivided stage = [] {
    Subdivided result{PresetMap(), 2};
    SubdivideSquare(result.map, 0, 256, result.seed);
    return result;
  }();
  return stage;
}

}  // namespace

Block PresetMap() {
  Block map{};
  map.bytes.fill(kUnsetCell);
  for (int y = 0; y < 256; y += 64) {
    for (int x = 0; x < 256; x += 64) map[static_cast<std::uint16_t>(y * 256 + x)] = kPresetCell;
  }
  return map;
}

const Block& SubdividedMap() { return SubdividedStage().map; }

std::uint32_t SeedAfterSubdivision() { return SubdividedStage().seed; }

const Block& SmoothedMap() {
  static const Block map = [] {
    Block smoothed = SubdividedMap();
    SmoothMap(smoothed, kSmoothBias);
    return smoothed;
  }();
  return map;
}

}  // namespace cloudplane::testing
