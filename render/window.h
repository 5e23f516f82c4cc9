// The window kernels' bounds: when a row's 16 consecutive samples all fall
// within 16 consecutive map bytes, and where that window may start.
//
// A group of 16 pixels spans at most 15 steps plus a half cell from its
// lowest position (its first pixel without the half cell). Below
// kWindowMaxStep + 1 that span is under 15 cells, so every offset lies 0-15
// past the lowest one; a window starting at or below kWindowLastBase ends
// inside the block and no position in it wraps past 2^32.
#pragma once

#include <cstdint>

#include "render/plane.h"
#include "render/rows.h"

namespace cloudplane {

inline constexpr int kWindowPixels = 16;
inline constexpr std::uint32_t kWindowMaxStep = 63351;
inline constexpr std::uint32_t kWindowLastBase = 65536 - kWindowPixels;

static_assert(15 * kWindowMaxStep + kHalfCell + 65535 < 16 * 65536, "a group's offsets must fit its window");
static_assert(15 * (kWindowMaxStep + 1) + kHalfCell + 65535 >= 16 * 65536, "the bound is the largest that fits");

// The lowest sample position of the group starting at pixel `first`.
constexpr std::uint32_t WindowLowest(const RowSetup& setup, int first) {
  return setup.start + static_cast<std::uint32_t>(first + 2) * setup.step;
}

}  // namespace cloudplane
