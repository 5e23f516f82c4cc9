/*
 * Pins what SmoothMap writes into a 256x256 block, from simple inputs to a full map. Single bright
 * cells show where a value spreads, uniform maps isolate the bias and the clamp to 0 through 254,
 * and a shared, already smoothed map fixes known cells and totals. The first two tests build a new
 * block for each case because SmoothMap changes its argument.
 */
#include "map/smooth.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>

#include "tests/support/map_stages.h"
#include "tests/support/map_stats.h"

namespace cloudplane {
namespace {

using testing::Cell;
using CellValues = std::map<std::pair<int, int>, int>;  // (x, y) -> value

// A map of zeros with 100 at one cell, smoothed with bias 0: the in-place
// pass carries the value forward along the offsets, and the block's end
// wraps to its start.
TEST(SmoothMapTest, SingleCellFixtures) {
  struct Case {
    int x, y;
    CellValues nonZero;
  };
  const Case kCases[] = {
      {10,
       10,
       {{{10, 9}, 25}, {{11, 9}, 6}, {{12, 9}, 1}, {{9, 10}, 25}, {{10, 10}, 31}, {{11, 10}, 7}, {{12, 10}, 1}}},
      {0, 0, {{{0, 0}, 25}, {{1, 0}, 6}, {{2, 0}, 1}, {{0, 255}, 6}, {{1, 255}, 3}, {{2, 255}, 1}, {{255, 255}, 6}}},
      {255, 0, {{{254, 0}, 25}, {{255, 0}, 31}, {{0, 1}, 7}, {{1, 1}, 1}, {{254, 255}, 6}, {{255, 255}, 9}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "100 at (" << c.x << ", " << c.y << ")");
    Block map{};
    map[static_cast<std::uint16_t>(c.y * 256 + c.x)] = 100;
    SmoothMap(map, 0);
    // Comparing the full set of non-zero cells makes a stray write fail as well as a wrong value.
    // In the first case the 25, 6 and 1 along row 9 are successive truncated quarters: 100 / 4, 25
    // / 4, 6 / 4.
    CellValues nonZero;
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        if (Cell(map, x, y) != 0) nonZero[{x, y}] = Cell(map, x, y);
      }
    }
    EXPECT_EQ(nonZero, c.nonZero);
  }
}

TEST(SmoothMapTest, UniformMapsKeepTheirValueThenTakeTheClampedBias) {
  struct Case {
    int value;
    std::int16_t bias;
    int expected;
  };
  // 250 + 20 = 270 is held at 254, 10 - 20 = -10 at 0, and 255 drops to 254 even with bias 0.
  constexpr Case kCases[] = {{100, 20, 120}, {250, 20, 254}, {255, 20, 254}, {0, -5, 0},
                             {255, 0, 254},  {30, -20, 10},  {10, -20, 0}};
  for (const Case& c : kCases) {
    Block map{};
    map.bytes.fill(static_cast<std::uint8_t>(c.value));
    SmoothMap(map, c.bias);
    const testing::MapStats stats = testing::StatsOf(map);
    EXPECT_EQ(stats.counts[c.expected], 65536) << c.value << " with bias " << c.bias;
  }
}

TEST(SmoothMapTest, SubdividedMapWithBiasTwenty) {
  const Block& map = testing::SmoothedMap();
  const testing::MapStats stats = testing::StatsOf(map);
  EXPECT_EQ(stats.min, 21);
  EXPECT_EQ(stats.max, 229);
  EXPECT_EQ(stats.sum, 9242875u);
  constexpr int kRowZero[] = {146, 144, 141, 140, 139, 138, 136, 134};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Cell(map, x, 0), kRowZero[x]) << "x " << x;
  EXPECT_EQ(Cell(map, 128, 128), 22);
  EXPECT_EQ(Cell(map, 32, 32), 116);
}

}  // namespace
}  // namespace cloudplane
