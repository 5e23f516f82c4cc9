/*
 * Packs the 256 palette entries into words once, so each pixel costs one table lookup.
 */
#include "host/screen_pixels.h"

#include <array>

#include "host/dac_colours.h"

namespace cloudplane {

void ScreenToXrgb(const VideoMemory& video, const DacTable& dac, std::uint32_t* out) {
  const Palette8 palette = ExpandDac(dac);
  std::array<std::uint32_t, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // Red 255, green 128 and blue 0 make 0x00FF8000.
    colours[i] = std::uint32_t{palette[i].red} << 16 | std::uint32_t{palette[i].green} << 8 | palette[i].blue;
  }
  for (int i = 0; i < kScreenPixels; ++i) out[i] = colours[video[static_cast<std::size_t>(i)]];
}

}  // namespace cloudplane
