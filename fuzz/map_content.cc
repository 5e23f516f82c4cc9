/*
 * Overwrites the whole block from one of several sources, so nothing of the map's earlier content
 * survives.
 */
#include "fuzz/map_content.h"

#include <random>
#include <span>

#include "tests/support/built_map.h"
#include "tests/support/map_stages.h"

namespace cloudplane::fuzz {

void FillMap(Block& map, FuzzInput& input) {
  switch (input.TakeByte()) {
    case 0:
      map = testing::BuiltMap();
      return;
    case 1:
      map = testing::PresetMap();
      return;
    case 2:
      map = testing::SubdividedMap();
      return;
    case 3: {
      std::mt19937 random(input.Take32());
      for (auto& cell : map.bytes) cell = static_cast<std::uint8_t>(random());
      return;
    }
    default: {
      const std::span<const std::uint8_t> pattern = input.Rest();
      for (std::size_t i = 0; i < map.bytes.size(); ++i) {
        // A 3-byte pattern puts its first byte in cell 65535, as 65535 % 3 is 0. The empty test
        // prevents a modulo by zero.
        map.bytes[i] = pattern.empty() ? 0 : pattern[i % pattern.size()];
      }
      return;
    }
  }
}

}  // namespace cloudplane::fuzz
