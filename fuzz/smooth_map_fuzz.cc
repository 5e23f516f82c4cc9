// Fuzz target: SmoothMap with any bias on any map content.
//
// Input: the bias (16 bits, signed), then the map (fuzz/map_content.h). The
// map is smoothed three times: with bias 0 and -1, which together recover
// each cell's smoothed value s (0-255) before the bias, and with the fuzzed
// bias, whose cells must all be s + bias clamped to 0-254. Each s must be
// the floor mean of its four taps, read as the in-place pass finds them:
// the previous offset already smoothed, the next and the one a row on not
// yet, except where they wrap past the end of the block.
#include <cstddef>
#include <cstdint>

#include "core/block.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/guarded_block.h"
#include "fuzz/map_content.h"
#include "map/smooth.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cloudplane;
  using namespace cloudplane::fuzz;
  static GuardedBlock original;
  static GuardedBlock unbiased;
  static GuardedBlock lowered;
  static GuardedBlock biased;

  FuzzInput input(data, size);
  const auto bias = static_cast<std::int16_t>(input.Take16());
  FillMap(*original, input);
  *unbiased = *original;
  *lowered = *original;
  *biased = *original;
  SmoothMap(*unbiased, 0);
  SmoothMap(*lowered, -1);
  SmoothMap(*biased, bias);

  // s for 0-253 shows unchanged with bias 0; 254 and 255 both show as 254
  // there and apart with bias -1.
  auto smoothed = [&](std::uint16_t cell) {
    return (*unbiased)[cell] < 254 ? (*unbiased)[cell] : (*lowered)[cell] + 1;
  };
  // A tap at a lower offset than o (one that wrapped past the end of the
  // block included) was smoothed already.
  auto tap = [&](std::uint16_t cell, std::uint16_t at) { return at < cell ? smoothed(at) : (*original)[at]; };
  std::uint16_t o = 0;
  do {
    const int s = smoothed(o);
    const auto previous = static_cast<std::uint16_t>(o - 1);
    const auto next = static_cast<std::uint16_t>(o + 1);
    const auto below = static_cast<std::uint16_t>(o + 256);
    const int sum = (*original)[o] + tap(o, previous) + tap(o, next) + tap(o, below);
    FUZZ_CHECK(s == sum / 4, "offset %u smoothed to %d, its taps sum to %d", o, s, sum);

    int want = s + bias;
    if (want < 0) want = 0;
    if (want > 254) want = 254;
    FUZZ_CHECK((*biased)[o] == want, "offset %u: smoothed %d with bias %d gave %u", o, s, bias, (*biased)[o]);
    // The 16-bit offset wraps to 0 after the last cell.
    // cppcheck-suppress knownConditionTrueFalse
  } while (++o != 0);
  return 0;
}
