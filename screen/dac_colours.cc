/*
 * Widens a DAC table entry by entry under unchanged indices: 63 becomes 255, 32 becomes 130.
 */
#include "screen/dac_colours.h"

namespace cloudplane {

Palette8 ExpandDac(const DacTable& dac) {
  Palette8 palette{};
  for (std::size_t i = 0; i < dac.size(); ++i) {
    palette[i] = Rgb8{Expand6To8(dac[i].red), Expand6To8(dac[i].green), Expand6To8(dac[i].blue)};
  }
  return palette;
}

}  // namespace cloudplane
