// RenderPlane: one frame of the perspective plane, seen from below.
//
// Rows 0-96 of the frame (256 pixels each) are written from the map, which
// repeats endlessly in both directions; the rest of the frame is untouched.
// Integer only: one 64-by-32-bit division per row (SetUpRow), then the row's
// 256 samples. RenderPlane runs the fastest kernel this processor supports
// (render/kernels.h), chosen at the first call. Every map read goes through
// a 16-bit offset.
#pragma once

#include <cstdint>

#include "core/block.h"

namespace cloudplane {

inline constexpr int kRenderedRows = 97;
inline constexpr int kFrameWidth = 256;

// Per-row values that every renderer shares.
struct RowSetup {
  std::uint32_t start;  // SamplePosition of the row's start: offset in bits 16-31
  std::uint32_t step;   // distance from one pixel's sample to the next
  bool evenHalf;        // the even pixels get the half cell (else the odd ones)
};

constexpr RowSetup SetUpRow(int row, Fixed eyeX, Fixed eyeY, Fixed eyeHeight) {
  const auto c = static_cast<std::uint32_t>(100 - row);
  const std::uint64_t dividend = std::uint64_t{static_cast<std::uint32_t>(eyeHeight)} << 9;
  const auto d = static_cast<std::uint32_t>(dividend / (c * 256u));
  const std::uint32_t leftX = static_cast<std::uint32_t>(eyeX) - d;
  const std::uint32_t rowY = static_cast<std::uint32_t>(eyeY) + 2u * d;
  const std::uint32_t start = (rowY & 0x00FF0000u) << 8 | (leftX & 0x00FFFFFFu);
  return RowSetup{start, d >> 7, c % 2 == 0};
}

void RenderPlane(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight);

}  // namespace cloudplane
