#include "host/window/window_icon.h"

#include <memory>

#include "core/block.h"
#include "display/palette.h"
#include "machine/virtual_pc.h"
#include "map/build.h"
#include "screen/dac_colours.h"

namespace cloudplane {

std::vector<std::uint32_t> WindowIcon(std::uint32_t mapSeed) {
  constexpr int kMapSide = 256;
  constexpr int kPatch = kMapSide / kWindowIconSide;
  const auto map = std::make_unique<Block>();
  BuildMapFromSeed(*map, mapSeed);
  // The colours exactly as the program loads them into the DAC; the PC, with
  // its video memory, on the heap too.
  const auto palettePc = std::make_unique<VirtualPc>();
  LoadPalette(*palettePc);
  const Palette8 colours = ExpandDac(palettePc->Dac());

  std::vector<std::uint32_t> icon;
  icon.reserve(kWindowIconSide * kWindowIconSide);
  for (int y = 0; y < kWindowIconSide; ++y) {
    for (int x = 0; x < kWindowIconSide; ++x) {
      int red = 0;
      int green = 0;
      int blue = 0;
      for (int dy = 0; dy < kPatch; ++dy) {
        for (int dx = 0; dx < kPatch; ++dx) {
          const auto cell = static_cast<std::uint16_t>((y * kPatch + dy) * kMapSide + x * kPatch + dx);
          const Rgb8 colour = colours[(*map)[cell]];
          red += colour.red;
          green += colour.green;
          blue += colour.blue;
        }
      }
      constexpr int kCells = kPatch * kPatch;
      const auto mean = [](int sum) { return static_cast<std::uint32_t>((sum + kCells / 2) / kCells); };
      icon.push_back(0xFF000000u | mean(red) << 16 | mean(green) << 8 | mean(blue));
    }
  }
  return icon;
}

}  // namespace cloudplane
