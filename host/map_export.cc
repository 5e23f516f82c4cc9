#include "host/map_export.h"

#include "core/block.h"
#include "display/palette.h"
#include "host/atomic_file.h"
#include "host/png_image.h"
#include "machine/virtual_pc.h"
#include "map/build.h"
#include "map/noise.h"

namespace cloudplane {

bool ExportMap(const std::string& path, std::string& error) {
  AtomicFile file;
  if (!file.Open(path, error)) return false;
  Block map{};
  NoiseSeed = kMapSeed;
  BuildMap(map);
  // The palette exactly as the program loads it into the DAC.
  VirtualPc pc;
  LoadPalette(pc);
  constexpr int kMapSide = 256;
  return WriteIndexedPng(file, kMapSide, kMapSide, map.data(), kMapSide, ExpandDac(pc.Dac()), error);
}

}  // namespace cloudplane
