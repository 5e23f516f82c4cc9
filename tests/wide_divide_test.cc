// The DOS build's 64-bit division helper, in its portable form: the
// shift-and-subtract loop that the DOS build falls back to for divisors of
// more than 32 bits (on this machine every division takes it).
#include "dos/wide_divide.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace cloudplane::dos {
namespace {

TEST(WideDivideTest, MatchesTheNativeQuotient) {
  struct Case {
    std::uint64_t n;
    std::uint64_t d;
  };
  constexpr std::uint64_t kMax = ~std::uint64_t{0};
  const Case kCases[] = {
      {0, 1},
      {kMax, 1},
      {kMax, kMax},
      {kMax - 1, kMax},
      {kMax, 0x8000000000000000u},  // the remainder's top bit carries out
      {kMax, 0x8000000000000001u},
      {0x123456789ABCDEF0u, 0x100000000u},
      {0xFFFFFFFF00000000u, 0xFFFFFFFFu},
      {std::uint64_t{0xFFFFFFFFu} << 9, 1024},  // the renderer's largest dividend and smallest divisor
      {5, 7},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(DivideWide(c.n, c.d), c.n / c.d) << c.n << " / " << c.d;
  }
}

}  // namespace
}  // namespace cloudplane::dos
