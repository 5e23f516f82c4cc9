#include "map/noise.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace cloudplane {
namespace {

TEST(NextNoiseTest, FirstEightStatesAndValuesFromSeedTwo) {
  struct Step {
    std::uint32_t state;
    std::int16_t value;
  };
  constexpr Step kSteps[] = {
      {33614, 131},       {564950498, -21387}, {1097812078, 28488}, {1895574978, -979},
      {1008737166, 8219}, {1609631650, -3833}, {1227627694, 11292}, {1863246722, 3811},
  };
  std::uint32_t noiseSeed = 2;
  for (std::size_t i = 0; i < std::size(kSteps); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(NextNoise(noiseSeed), kSteps[i].value);
    EXPECT_EQ(noiseSeed, kSteps[i].state);
  }
}

TEST(NextNoiseTest, MasksToThirtyOneBitsRatherThanReducingModuloPrime) {
  // The first two steps agree with the prime-modulus generator; the third,
  // whose product first passes 2^31, does not.
  std::uint64_t prime = 2;
  std::uint32_t noiseSeed = 2;
  for (int i = 1; i <= 3; ++i) {
    prime = prime * 16807 % 2147483647;
    NextNoise(noiseSeed);
    if (i < 3) {
      EXPECT_EQ(noiseSeed, prime) << "step " << i;
    }
  }
  EXPECT_EQ(prime, 1097816499u);
  EXPECT_EQ(noiseSeed, 1097812078u);
}

TEST(DisplacementTest, FloorsTheUpperHalfOfTheProduct) {
  struct Case {
    std::int16_t r;
    std::uint16_t h;
    int expected;
  };
  // The product over 16384, rounded down: -21387 * 128 / 16384 is -167.09, so -168.
  constexpr Case kCases[] = {
      {-21387, 128, -168}, {-32768, 128, -256}, {32767, 128, 255}, {-1, 128, -1}, {1, 128, 0},   {-21387, 1, -2},
      {32767, 1, 1},       {-32768, 1, -2},     {-1, 1, -1},       {0, 64, 0},    {16384, 1, 1}, {16383, 1, 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Displacement(c.r, c.h), c.expected) << "r " << c.r << ", h " << c.h;
  }
}

}  // namespace
}  // namespace cloudplane
