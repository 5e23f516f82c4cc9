// Row loops shared by the kernels: where pixel p of a row samples, the
// scalar forms of the loop that the SIMD kernels fall back to, and
// RenderRows, the frame loop that turns a row function into a kernel.
//
// PixelPosition(setup, p) is the per-pixel rule itself; the stream loops
// reach the same positions by adding, each stream advanced before it reads.
#pragma once

#include <cstdint>
#include <utility>

#include "core/block.h"
#include "render/plane.h"

namespace cloudplane {

inline constexpr std::uint32_t kHalfCell = 32768;

// The half cell goes to the even pixels or to the odd ones, row by row.
constexpr std::uint32_t HalfFor(const RowSetup& setup, int pixel) {
  return ((pixel % 2 == 0) == setup.evenHalf) ? kHalfCell : 0;
}

// Sample position of pixel p: start + (p + 2) * step, plus its half cell.
constexpr std::uint32_t PixelPosition(const RowSetup& setup, int pixel) {
  return setup.start + static_cast<std::uint32_t>(pixel + 2) * setup.step + HalfFor(setup, pixel);
}

inline std::uint8_t Sample(const Block& map, std::uint32_t position) {
  return map[static_cast<std::uint16_t>(position >> 16)];
}

// Pixels [first, first + count) one by one, for the edge cases of the
// window kernels.
inline void RenderPixels(const Block& map, std::uint8_t* row, const RowSetup& setup, int first, int count) {
  for (int p = first; p < first + count; ++p) row[p] = Sample(map, PixelPosition(setup, p));
}

// One group of N pixels: every stream advances, then reads.
template <int N>
[[gnu::always_inline]] inline void StreamGroup(const Block& map, std::uint8_t* out, std::uint32_t* position,
                                               std::uint32_t stride) {
  for (int i = 0; i < N; ++i) {
    position[i] += stride;
    out[i] = Sample(map, position[i]);
  }
}

// N interleaved streams: stream i takes pixels i, i + N, i + 2N, ...; each
// starts one full step (N * S) before its first pixel and is advanced
// before it reads, so the N additions of a group are independent. The
// groups are expanded at compile time.
template <int N, std::size_t... Group>
[[gnu::always_inline]] inline void RenderRowStreams(const Block& map, std::uint8_t* row, const RowSetup& setup,
                                                    std::index_sequence<Group...>) {
  static_assert(N % 2 == 0 && 256 % N == 0);
  const std::uint32_t stride = N * setup.step;
  std::uint32_t position[N];
  for (int i = 0; i < N; ++i) position[i] = PixelPosition(setup, i) - stride;
  (StreamGroup<N>(map, row + Group * N, position, stride), ...);
}

template <int N>
[[gnu::always_inline]] inline void RenderRowStreams(const Block& map, std::uint8_t* row, const RowSetup& setup) {
  RenderRowStreams<N>(map, row, setup, std::make_index_sequence<256 / N>{});
}

// A kernel's whole frame: rows 0-96, each set up by SetUpRow and drawn by
// `RowFn(map, row, setup)`.
using RowFunction = void (*)(const Block& map, std::uint8_t* row, const RowSetup& setup);

template <RowFunction RowFn>
void RenderRows(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight) {
  for (int row = 0; row < kRenderedRows; ++row) {
    RowFn(map, frame.data() + row * kFrameWidth, SetUpRow(row, eyeX, eyeY, eyeHeight));
  }
}

}  // namespace cloudplane
