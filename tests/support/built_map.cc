#include "tests/support/built_map.h"

#include "map/build.h"

namespace cloudplane::testing {

const Block& BuiltMap() {
  static const Block map = [] {
    Block built{};
    std::uint32_t noiseSeed = 2;
    BuildMap(built, noiseSeed);
    return built;
  }();
  return map;
}

}  // namespace cloudplane::testing
