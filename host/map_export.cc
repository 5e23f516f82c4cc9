#include "host/map_export.h"

#include "core/block.h"
#include "display/palette.h"
#include "host/atomic_file.h"
#include "host/png_image.h"
#include "map/build.h"
#include "map/noise.h"

namespace cloudplane {

bool ExportMap(const std::string& path, std::string& error) {
  AtomicFile file;
  if (!file.Open(path, error)) return false;
  Block map{};
  NoiseSeed = 2;
  BuildMap(map);
  const PaletteTable values = PaletteValues();
  Palette8 palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = Rgb8{Expand6To8(values[i * 3]), Expand6To8(values[i * 3 + 1]), Expand6To8(values[i * 3 + 2])};
  }
  constexpr int kMapSide = 256;
  return WriteIndexedPng(file, kMapSide, kMapSide, map.data(), kMapSide, palette, error);
}

}  // namespace cloudplane
