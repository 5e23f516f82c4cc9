#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "map/build.h"
#include "driver/noise_seed.h"
#include "tests/support/built_map.h"
#include "tests/support/map_stages.h"
#include "tests/support/map_stats.h"

namespace cloudplane {
namespace {

using testing::Cell;

TEST(BuildMapTest, FinishedMapFromSeedTwo) {
  const Block& map = testing::BuiltMap();
  const testing::MapStats stats = testing::StatsOf(map);
  EXPECT_EQ(stats.min, 129);
  EXPECT_EQ(stats.max, 229);
  // 229 - 129 + 1 = 101, so every value from lowest to highest occurs.
  EXPECT_EQ(stats.distinct, 101);
  EXPECT_EQ(stats.sum, 9848225u);
  EXPECT_EQ(stats.counts[129], 22851);
  // The figures above ignore where values lie; the checksum also depends on their order.
  EXPECT_EQ(crc32(0L, map.data(), kBlockSize), 0x58E25295u);

  struct Listed {
    int x, y;
    int value;
  };
  constexpr Listed kCells[] = {{0, 0, 146},   {1, 0, 144},   {0, 1, 145},     {64, 0, 146},    {0, 64, 149},
                               {64, 64, 204}, {32, 32, 129}, {128, 128, 129}, {200, 100, 138}, {255, 255, 145}};
  for (const Listed& c : kCells) EXPECT_EQ(Cell(map, c.x, c.y), c.value) << "(" << c.x << ", " << c.y << ")";
}

TEST(BuildMapTest, IsTheFlooredSmoothedSubdivision) {
  // Cell (128, 128) through the stages: preset, subdivided, smoothed, floored.
  EXPECT_EQ(Cell(testing::PresetMap(), 128, 128), 128);
  EXPECT_EQ(Cell(testing::SubdividedMap(), 128, 128), 1);
  EXPECT_EQ(Cell(testing::SmoothedMap(), 128, 128), 22);
  EXPECT_EQ(Cell(testing::BuiltMap(), 128, 128), 129);

  const Block& smoothed = testing::SmoothedMap();
  const Block& built = testing::BuiltMap();
  int mismatches = 0;
  for (std::uint32_t i = 0; i < kBlockSize; ++i) {
    // The floor only raises: 22 at (128, 128) becomes 129, while bytes already at kMapFloor or
    // above stay as smoothed.
    mismatches += built.bytes[i] != std::max<std::uint8_t>(smoothed.bytes[i], kMapFloor);
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(BuildMapTest, SameMapFromAnyPriorContentAndSeedLeftAfterSubdivision) {
  struct Case {
    const char* name;
    std::uint8_t (*fill)(std::uint32_t offset);
  };
  const Case kCases[] = {
      {"zeros", [](std::uint32_t) -> std::uint8_t { return 0; }},
      {"unset", [](std::uint32_t) -> std::uint8_t { return 255; }},
      {"presets", [](std::uint32_t) -> std::uint8_t { return 128; }},
      {"pattern", [](std::uint32_t o) { return static_cast<std::uint8_t>(o * 2654435761u >> 24); }},
      {"finished map", [](std::uint32_t o) { return testing::BuiltMap().bytes[o]; }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Block map{};
    for (std::uint32_t i = 0; i < kBlockSize; ++i) map.bytes[i] = c.fill(i);
    std::uint32_t noiseSeed = 2;
    BuildMap(map, noiseSeed);
    EXPECT_TRUE(map.bytes == testing::BuiltMap().bytes);
    EXPECT_EQ(noiseSeed, 1423027554u);
  }
}

// A map from a seed is the program's map from that seed, built with a noise
// state of its own: the same on many threads at once, with the program's
// NoiseSeed left as it was.
TEST(BuildMapTest, FromSeedOnManyThreadsAtOnceLeavesTheProgramsState) {
  constexpr std::uint32_t kProgramState = 0x13579BDu;
  NoiseSeed = kProgramState;
  constexpr int kThreads = 8;
  std::vector<std::unique_ptr<Block>> maps;
  std::vector<std::thread> threads;
  maps.reserve(kThreads);
  threads.reserve(kThreads);
  for (int i = 0; i < kThreads; ++i) maps.push_back(std::make_unique<Block>());
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&map = *maps[static_cast<std::size_t>(i)]] {
      for (int round = 0; round < 4; ++round) BuildMapFromSeed(map, kMapSeed);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const auto& map : maps) EXPECT_TRUE(map->bytes == testing::BuiltMap().bytes);
  EXPECT_EQ(NoiseSeed, kProgramState);

  // The program's own call starts its state at the seed and leaves it where
  // the build ends.
  auto map = std::make_unique<Block>();
  BuildMapFromSeed(*map, kMapSeed, NoiseSeed);
  EXPECT_TRUE(map->bytes == testing::BuiltMap().bytes);
  EXPECT_EQ(NoiseSeed, 1423027554u);
}

}  // namespace
}  // namespace cloudplane
