// The ordered dither of the remastered view's 8-bit output.
//
// Interpolated in linear light, the colour field changes far more finely
// than one 8-bit step, so plain rounding would draw its smooth gradients as
// bands a level apart. Each pixel instead adds the offset of an 8x8 Bayer
// pattern, fixed on the picture, before truncating: the level is
// floor(255 * sRGB(v) + DitherOffset(column, row)), every offset in (0, 1)
// and their mean one half, so areas keep their average and gradients come
// out as fine patterns instead of bands. The pattern does not move with the
// picture, so it does not flicker.
#pragma once

#include <array>
#include <cstdint>

namespace cloudplane {

inline constexpr int kDitherSize = 8;

// The 8x8 Bayer matrix, 0-63, row-major: each doubling of the matrix puts 4M,
// 4M + 2, 4M + 3, 4M + 1 in its four quarters.
constexpr std::array<std::uint8_t, kDitherSize * kDitherSize> BayerMatrix() {
  std::array<std::uint8_t, kDitherSize * kDitherSize> matrix{};
  for (int size = 1; size < kDitherSize; size *= 2) {
    std::array<std::uint8_t, kDitherSize * kDitherSize> next{};
    constexpr int kQuarter[2][2] = {{0, 2}, {3, 1}};
    for (int y = 0; y < 2 * size; ++y) {
      for (int x = 0; x < 2 * size; ++x) {
        next[y * kDitherSize + x] =
            static_cast<std::uint8_t>(4 * matrix[(y % size) * kDitherSize + x % size] + kQuarter[y / size][x / size]);
      }
    }
    matrix = next;
  }
  return matrix;
}

constexpr float DitherOffset(int column, int row) {
  constexpr auto kMatrix = BayerMatrix();
  return (static_cast<float>(kMatrix[(row & (kDitherSize - 1)) * kDitherSize + (column & (kDitherSize - 1))]) + 0.5f) /
         (kDitherSize * kDitherSize);
}

}  // namespace cloudplane
