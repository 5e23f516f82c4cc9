// Whole-map figures for tests: smallest and largest value, byte sum, how many
// distinct values and how many cells hold a given value.
#pragma once

#include <array>
#include <cstdint>

#include "core/block.h"

namespace cloudplane::testing {

struct MapStats {
  int min = 255;
  int max = 0;
  std::uint64_t sum = 0;
  int distinct = 0;
  std::array<int, 256> counts{};
};

inline MapStats StatsOf(const Block& map) {
  MapStats stats;
  for (const std::uint8_t cell : map.bytes) {
    if (cell < stats.min) stats.min = cell;
    if (cell > stats.max) stats.max = cell;
    stats.sum += cell;
    if (stats.counts[cell]++ == 0) ++stats.distinct;
  }
  return stats;
}

inline std::uint8_t Cell(const Block& map, int x, int y) { return map[static_cast<std::uint16_t>(y * 256 + x)]; }

}  // namespace cloudplane::testing
