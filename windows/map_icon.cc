// cloudplane_map_icon: the program's icon for its Windows executable, the
// cloud map as the seamless tile it is, drawn at build time.
//
//   cloudplane_map_icon FILE.ico
//
// The 256x256 entry is the finished map itself in the program's palette (a
// PNG); the 48, 32 and 16 pixel ones average its colours over
// squares of the map, so the small icons keep its light and shade.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/block.h"
#include "display/palette.h"
#include "map/build.h"
#include "screen/dac_colours.h"
#include "windows/ico_file.h"

namespace cloudplane {
namespace {

constexpr int kMapSide = 256;

// As 32-bit RGBA, the form of PNG every Windows icon reader takes.
std::string MapPng(const Block& map, const Palette8& palette) {
  std::vector<std::uint8_t> pixels;
  for (const std::uint8_t cell : map.bytes) {
    const Rgb8 colour = palette[cell];
    pixels.insert(pixels.end(), {colour.red, colour.green, colour.blue, 0xFF});
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kMapSide;
  image.height = kMapSide;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr) == 0) return {};
  std::string bytes(size, '\0');
  if (png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr) == 0) return {};
  bytes.resize(size);
  return bytes;
}

// The map's colours averaged over the cells that fall into each of side x
// side squares, opaque.
std::vector<std::uint32_t> Averaged(const Block& map, const Palette8& palette, int side) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      unsigned red = 0;
      unsigned green = 0;
      unsigned blue = 0;
      unsigned cells = 0;
      for (int my = y * kMapSide / side; my < (y + 1) * kMapSide / side; ++my) {
        for (int mx = x * kMapSide / side; mx < (x + 1) * kMapSide / side; ++mx) {
          const Rgb8 colour = palette[map[static_cast<std::uint16_t>(my * kMapSide + mx)]];
          red += colour.red;
          green += colour.green;
          blue += colour.blue;
          ++cells;
        }
      }
      // Every square holds a cell or more while side <= 256.
      const unsigned count = std::max(cells, 1u);
      const auto mean = [count](unsigned sum) { return (sum + count / 2) / count; };
      pixels.push_back(0xFF000000u | mean(red) << 16 | mean(green) << 8 | mean(blue));
    }
  }
  return pixels;
}

}  // namespace
}  // namespace cloudplane

int main(int argc, char** argv) {
  using namespace cloudplane;
  if (argc != 2) {
    std::fprintf(stderr, "usage: cloudplane_map_icon FILE.ico\n");
    return 2;
  }
  // The map and the PC, whose video memory is as large, on the heap.
  const auto built = std::make_unique<Block>();
  BuildMapFromSeed(*built, kMapSeed);
  const Block& map = *built;
  const auto pc = std::make_unique<VirtualPc>();
  LoadPalette(*pc);
  const Palette8 palette = ExpandDac(pc->Dac());

  std::vector<IconImage> images{{kMapSide, MapPng(map, palette)}};
  if (images.front().data.empty()) {
    std::fprintf(stderr, "cloudplane_map_icon: libpng cannot encode the map\n");
    return 1;
  }
  for (const int side : {48, 32, 16}) images.push_back({side, IconBitmap(side, Averaged(map, palette, side))});
  const std::string icon = IcoFile(images);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(icon.data(), static_cast<std::streamsize>(icon.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "cloudplane_map_icon: cannot write %s\n", argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
