#include "map/subdivide.h"

#include "map/noise.h"

namespace cloudplane {
namespace {

// Moves along one axis of a cell offset by 8-bit arithmetic on that axis's
// byte alone, so x and y each wrap modulo 256 with no carry between them.
std::uint16_t StepX(std::uint16_t cell, unsigned dx) {
  return static_cast<std::uint16_t>((cell & 0xFF00u) | ((cell + dx) & 0x00FFu));
}
std::uint16_t StepY(std::uint16_t cell, unsigned dy) {
  return static_cast<std::uint16_t>((cell & 0x00FFu) | ((cell + (dy << 8)) & 0xFF00u));
}

std::uint8_t CellValue(int mean, std::uint16_t h, std::uint32_t& noiseSeed) {
  int v = mean + Displacement(NextNoise(noiseSeed), h);
  if (v <= 0) v = 1;
  if (v > 254) v = 254;
  return static_cast<std::uint8_t>(v);
}

void SetIfUnset(Block& map, std::uint16_t cell, std::uint16_t p, std::uint16_t q, std::uint16_t h,
                std::uint32_t& noiseSeed) {
  if (map[cell] != kUnsetCell) return;
  map[cell] = CellValue((map[p] + map[q]) >> 1, h, noiseSeed);
}

}  // namespace

// Recursion depth is log2 of the square's side, at most 8.
// NOLINTNEXTLINE(misc-no-recursion)
void SubdivideSquare(Block& map, std::uint16_t corner, std::uint16_t size, std::uint32_t& noiseSeed) {
  NextNoise(noiseSeed);
  const std::uint16_t h = size / 2;

  const std::uint16_t a = corner;
  const std::uint16_t b = StepX(a, size);
  const std::uint16_t c = StepY(b, size);
  const std::uint16_t d = StepY(a, size);
  const std::uint16_t top = StepX(a, h);
  const std::uint16_t right = StepY(b, h);
  const std::uint16_t bottom = StepX(d, h);
  const std::uint16_t left = StepY(a, h);
  const std::uint16_t centre = StepY(top, h);

  SetIfUnset(map, top, a, b, h, noiseSeed);
  SetIfUnset(map, right, b, c, h, noiseSeed);
  SetIfUnset(map, bottom, c, d, h, noiseSeed);
  SetIfUnset(map, left, d, a, h, noiseSeed);
  map[centre] = CellValue((map[a] + map[b] + map[c] + map[d]) >> 2, h, noiseSeed);

  if (h > 1) {
    SubdivideSquare(map, centre, h, noiseSeed);
    SubdivideSquare(map, left, h, noiseSeed);
    SubdivideSquare(map, a, h, noiseSeed);
    SubdivideSquare(map, top, h, noiseSeed);
  }
}

}  // namespace cloudplane
