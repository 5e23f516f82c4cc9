/*
 * Computes all 256 colours in memory, then streams them to the DAC in index order.
 */
#include "display/palette.h"

#include <cmath>

namespace cloudplane {
namespace {

// Nearest integer, ties to even, under the default rounding mode.
std::uint8_t Nearest(double x) { return static_cast<std::uint8_t>(std::lrint(x)); }

}  // namespace

PaletteTable PaletteValues() {
  PaletteTable values{};
  std::size_t at = 128 * 3;
  for (int i = 0; i < 96; ++i) {
    values[at++] = Nearest(i / 94.0 * 22 + 10);
    values[at++] = Nearest((i + 0.5) / 94.0 * 22 + 10);
    values[at++] = 32;
  }
  for (int i = 0; i < 32; ++i) {
    // The offsets let red, green and blue step down separately: i = 3 gives 32, 31, 31.
    values[at++] = Nearest(32 - i / 61.0 * 10);
    values[at++] = Nearest(32 - (i + 0.33) / 61.0 * 10);
    values[at++] = Nearest(32 - (i + 0.66) / 61.0 * 10);
  }
  return values;
}

void LoadPalette(Services& services) {
  // One index write is enough, as the DAC moves on after every three data bytes.
  services.OutPort(kDacWriteIndexPort, 0);
  for (const std::uint8_t value : PaletteValues()) {
    services.OutPort(kDacDataPort, value);
  }
}

}  // namespace cloudplane
