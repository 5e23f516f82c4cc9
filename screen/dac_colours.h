// The DAC's 6-bit colours widened to 8 bits, for pictures and screens.
//
// Expand6To8 maps a 6-bit DAC value v to round(v * 255 / 63); ExpandDac does
// so for all 256 entries. Pure arithmetic: no file, OS or library headers, so
// every host (the browser's too) can use it.
#pragma once

#include <array>
#include <cstdint>

#include "machine/virtual_pc.h"

namespace cloudplane {

struct Rgb8 {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  bool operator==(const Rgb8&) const = default;
};

using Palette8 = std::array<Rgb8, 256>;

constexpr std::uint8_t Expand6To8(std::uint8_t v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); }

Palette8 ExpandDac(const DacTable& dac);

}  // namespace cloudplane
