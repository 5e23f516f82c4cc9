// The window kernels' bounds: when G consecutive samples of a row all fall
// within 16 consecutive map bytes, and where such a window may start.
//
// A group of G pixels spans at most G - 1 steps plus a half cell from its
// lowest position (its first pixel without the half cell). Up to
// WindowMaxStep(G) that span plus the lowest sample's fraction stays under
// 16 cells, so every offset lies 0-15 past the lowest one; a window starting
// at or below kWindowLastBase ends inside the block, and no position in its
// group wraps past 2^32. Rows pick the widest group their step allows.
#pragma once

#include <cstdint>

#include "core/block.h"
#include "render/plane.h"
#include "render/rows.h"

namespace cloudplane {

inline constexpr int kWindowBytes = 16;
inline constexpr std::uint32_t kWindowLastBase = kBlockSize - kWindowBytes;

constexpr std::uint32_t WindowMaxStep(int groupPixels) {
  return (kWindowBytes * 65536u - kHalfCell - 65536u) / static_cast<std::uint32_t>(groupPixels - 1);
}

static_assert(WindowMaxStep(16) == 63351);
static_assert(15 * WindowMaxStep(16) + kHalfCell + 65535 < 16 * 65536, "a group's offsets must fit its window");
static_assert(15 * (WindowMaxStep(16) + 1) + kHalfCell + 65535 >= 16 * 65536, "the bound is the largest that fits");
static_assert(3 * WindowMaxStep(4) + kHalfCell + 65535 < 16 * 65536);
static_assert(3 * (WindowMaxStep(4) + 1) + kHalfCell + 65535 >= 16 * 65536);

// The widest group (16, 8 or 4 pixels) that a row's step allows, or 0.
constexpr int WindowGroupPixels(std::uint32_t step) {
  for (const int pixels : {16, 8, 4}) {
    if (step <= WindowMaxStep(pixels)) return pixels;
  }
  return 0;
}

// The lowest sample position of the group starting at pixel `first`.
constexpr std::uint32_t WindowLowest(const RowSetup& setup, int first) {
  return setup.start + static_cast<std::uint32_t>(first + 2) * setup.step;
}

// One row with SSE4.1 windows of `groupPixels` (16, 8 or 4, as
// WindowGroupPixels gives); only for processors with SSE4.1 and SSSE3.
void RowSse41Window(const Block& map, std::uint8_t* row, const RowSetup& setup, int groupPixels);

}  // namespace cloudplane
