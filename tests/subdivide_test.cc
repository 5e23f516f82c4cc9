#include "map/subdivide.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "map/build.h"
#include "map/noise.h"
#include "tests/support/map_stages.h"
#include "tests/support/map_stats.h"

namespace cloudplane {
namespace {

using testing::Cell;

// The generator's steps from `from` to `to` (up to `limit`; limit + 1 when
// `to` is not reached).
int StepsBetween(std::uint32_t from, std::uint32_t to, int limit = 64) {
  std::uint32_t noiseSeed = from;
  for (int steps = 0; steps <= limit; ++steps) {
    if (noiseSeed == to) return steps;
    NextNoise(noiseSeed);
  }
  return limit + 1;
}

TEST(SubdivideSquareTest, FirstSixteenDrawsOfTheMapBuild) {
  // Draws 1, 3, 5 and 11 are each call's discarded one; the cells these
  // draws set are written once and never again.
  struct Draw {
    int draw;
    int x, y;
    int value;
  };
  constexpr Draw kDraws[] = {
      {2, 128, 128, 1},   // mean 128, displacement -168, raised to 1
      {4, 192, 192, 92},  // mean (1 + 3 * 128) / 4 = 96, displacement -4
      {6, 224, 192, 102},  {7, 0, 224, 150},  {8, 224, 0, 135}, {9, 192, 224, 171},  {10, 224, 224, 148},
      {12, 240, 224, 124}, {13, 0, 240, 155}, {14, 240, 0, 99}, {15, 224, 240, 120}, {16, 240, 240, 152},
  };
  const Block& map = testing::SubdividedMap();
  for (const Draw& d : kDraws) {
    EXPECT_EQ(Cell(map, d.x, d.y), d.value) << "draw " << d.draw << " at (" << d.x << ", " << d.y << ")";
  }
}

TEST(SubdivideSquareTest, WholeMapFromSeedTwo) {
  const Block& map = testing::SubdividedMap();
  const testing::MapStats stats = testing::StatsOf(map);
  EXPECT_EQ(stats.counts[kUnsetCell], 0);
  EXPECT_EQ(stats.counts[0], 0);
  EXPECT_EQ(stats.min, 1);
  EXPECT_EQ(stats.max, 213);
  EXPECT_EQ(stats.sum, 7964991u);
  EXPECT_EQ(testing::SeedAfterSubdivision(), 1423027554u);
  EXPECT_EQ(StepsBetween(2, testing::SeedAfterSubdivision(), 100000), 87370);

  // Five of the sixteen preset cells are centres and get new values; the
  // other eleven are edge midpoints found set and keep 128.
  struct Preset {
    int x, y;
    int value;
  };
  constexpr Preset kReplaced[] = {{64, 64, 185}, {192, 64, 138}, {64, 192, 197}, {192, 192, 92}, {128, 128, 1}};
  int kept = 0;
  for (int y = 0; y < 256; y += 64) {
    for (int x = 0; x < 256; x += 64) {
      const bool replaced = (x % 128 == 64 && y % 128 == 64) || (x == 128 && y == 128);
      if (!replaced && Cell(map, x, y) == kPresetCell) ++kept;
    }
  }
  EXPECT_EQ(kept, 11);
  for (const Preset& p : kReplaced) EXPECT_EQ(Cell(map, p.x, p.y), p.value) << "(" << p.x << ", " << p.y << ")";
}

// One call of size 2 on a map of unset cells whose four corners hold
// `cornerValue` (and whose edge midpoints hold `midpointValue`), from
// NoiseSeed 2: after the discarded draw the values are -21,387, 28,488,
// -979, 8,219 and -3,833, displacements -2, 1, -1, 0 and -1 at h = 1.
TEST(SubdivideSquareTest, SizeTwoWritesAtMostFiveCellsAndDrawsAtMostSix) {
  struct Case {
    const char* name;
    int cornerX, cornerY;
    int cornerValue;
    int midpointValue;  // kUnsetCell: midpoints start unset
    int top, right, bottom, left, centre;
    int draws;
  };
  constexpr Case kCases[] = {
      {"all unset", 10, 10, 100, kUnsetCell, 98, 101, 99, 100, 99, 6},
      {"raised to 1", 10, 10, 1, kUnsetCell, 1, 2, 1, 1, 1, 6},
      {"held at 254", 10, 10, 254, kUnsetCell, 252, 254, 253, 254, 253, 6},
      {"wraps both axes", 255, 255, 100, kUnsetCell, 98, 101, 99, 100, 99, 6},
      {"midpoints already set", 10, 10, 100, 50, 50, 50, 50, 50, 98, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto at = [&](int dx, int dy) {
      return static_cast<std::uint16_t>(((c.cornerY + dy) & 0xFF) * 256 + ((c.cornerX + dx) & 0xFF));
    };
    Block map{};
    map.bytes.fill(kUnsetCell);
    for (const auto& [dx, dy] : {std::pair{0, 0}, {2, 0}, {2, 2}, {0, 2}}) {
      map[at(dx, dy)] = static_cast<std::uint8_t>(c.cornerValue);
    }
    for (const auto& [dx, dy] : {std::pair{1, 0}, {2, 1}, {1, 2}, {0, 1}}) {
      map[at(dx, dy)] = static_cast<std::uint8_t>(c.midpointValue);
    }
    const Block before = map;

    std::uint32_t seedAfter = 2;
    SubdivideSquare(map, at(0, 0), 2, seedAfter);

    EXPECT_EQ(map[at(1, 0)], c.top);
    EXPECT_EQ(map[at(2, 1)], c.right);
    EXPECT_EQ(map[at(1, 2)], c.bottom);
    EXPECT_EQ(map[at(0, 1)], c.left);
    EXPECT_EQ(map[at(1, 1)], c.centre);
    int changed = 0;
    for (std::uint32_t i = 0; i < kBlockSize; ++i) changed += map.bytes[i] != before.bytes[i];
    EXPECT_EQ(changed, c.draws - 1);  // every cell written here changes
    EXPECT_EQ(StepsBetween(2, seedAfter), c.draws);
  }
}

}  // namespace
}  // namespace cloudplane
