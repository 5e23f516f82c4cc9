// The plane renderer in its plainest form, for tests and benchmarks only:
// every pixel's sample position computed afresh as P0 + (p + 2) * S, plus half
// a cell when p + c is even, exactly as the per-pixel rule reads.
#pragma once

#include <cstdint>

#include "core/block.h"
#include "render/plane.h"

namespace cloudplane::testing {

inline void ReferenceRenderPlane(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight) {
  for (int k = 0; k < kRenderedRows; ++k) {
    const auto c = static_cast<std::uint32_t>(100 - k);
    const std::uint64_t dividend = std::uint64_t{static_cast<std::uint32_t>(eyeHeight)} << 9;
    const auto d = static_cast<std::uint32_t>(dividend / (c * 256u));
    const std::uint32_t leftX = static_cast<std::uint32_t>(eyeX) - d;
    const std::uint32_t rowY = static_cast<std::uint32_t>(eyeY) + 2u * d;
    const std::uint32_t y0 = (rowY >> 16) & 0xFF;
    const std::uint32_t x0 = (leftX >> 16) & 0xFF;
    const std::uint32_t f0 = leftX & 0xFFFF;
    const std::uint32_t p0 = (y0 * 256 + x0) * 65536u + f0;
    const std::uint32_t s = d >> 7;
    for (std::uint32_t p = 0; p < 256; ++p) {
      std::uint32_t position = p0 + (p + 2) * s;
      if ((p + c) % 2 == 0) position += 32768u;
      frame[static_cast<std::uint16_t>(k * 256 + static_cast<int>(p))] =
          map[static_cast<std::uint16_t>(position >> 16)];
    }
  }
}

}  // namespace cloudplane::testing
