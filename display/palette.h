// The program's palette and LoadPalette, which programs it through the DAC.
//
// Entries 0-127 black, 128-223 a blue-to-grey ramp, 224-255 a darkening grey
// ramp; 6-bit components, converted to the nearest integer with ties to even.
// PaletteValues() gives the 768 values in the order LoadPalette writes them.
#pragma once

#include <array>
#include <cstdint>

#include "display/services.h"

namespace cloudplane {

using PaletteTable = std::array<std::uint8_t, 768>;

PaletteTable PaletteValues();

void LoadPalette(Services& services);

}  // namespace cloudplane
