/*
 * Builds the map on the first call; later calls return the same constant block.
 */
#include "tests/support/built_map.h"

#include "map/build.h"
#include "map/noise.h"

namespace cloudplane::testing {

const Block& BuiltMap() {
  static const Block map = [] {
    Block built{};
    NoiseSeed = 2;
    BuildMap(built);
    return built;
  }();
  return map;
}

}  // namespace cloudplane::testing
