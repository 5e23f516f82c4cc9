// 64-by-64-bit unsigned division for the compiler's __udivdi3 on a 386,
// which divides at most 64 by 32 bits in one instruction.
//
// DivideWide(n, d) gives floor(n / d) for d != 0. A divisor that fits in 32
// bits takes two hardware divisions on the DOS build; any other divisor, and
// every divisor elsewhere, takes the shift-and-subtract loop.
#pragma once

#include <cstdint>

namespace cloudplane::dos {

// Bit by bit, most significant first: the remainder gains the next bit of n
// and gives up d whenever it holds d.
constexpr std::uint64_t ShiftSubtractDivide(std::uint64_t n, std::uint64_t d) {
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 0;
  for (int bit = 63; bit >= 0; --bit) {
    const bool carry = (remainder >> 63) != 0;
    remainder = remainder << 1 | (n >> bit & 1);
    quotient <<= 1;
    if (carry || remainder >= d) {
      remainder -= d;
      quotient |= 1;
    }
  }
  return quotient;
}

inline std::uint64_t DivideWide(std::uint64_t n, std::uint64_t d) {
#if defined(__i386__)
  if (d >> 32 == 0) {
    // High half first; its remainder is below d, so the second quotient
    // fits 32 bits and DIV can't overflow.
    const auto divisor = static_cast<std::uint32_t>(d);
    const auto high = static_cast<std::uint32_t>(n >> 32);
    auto low = static_cast<std::uint32_t>(n);
    std::uint32_t remainder = high % divisor;
    asm("divl %2" : "+a"(low), "+d"(remainder) : "rm"(divisor));
    return std::uint64_t{high / divisor} << 32 | low;
  }
#endif
  return ShiftSubtractDivide(n, d);
}

}  // namespace cloudplane::dos
