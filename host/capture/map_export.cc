#include "host/capture/map_export.h"

#include <memory>

#include "core/block.h"
#include "display/palette.h"
#include "host/capture/png_image.h"
#include "map/build.h"

namespace cloudplane {

void MapExport::OnFrame(const ShownFrame& /*frame*/) {
  if (!file_.is_open()) return;
  // The same map as the program's, built again from the same seed. Both on
  // the heap: a block is too big for a small stack.
  const auto map = std::make_unique<Block>();
  BuildMapFromSeed(*map, mapSeed_);
  // The palette exactly as the program loads it into the DAC.
  const auto palettePc = std::make_unique<VirtualPc>();
  LoadPalette(*palettePc);
  constexpr int kMapSide = 256;
  std::string error;
  if (!WriteIndexedPng(file_, kMapSide, kMapSide, map->data(), kMapSide, ExpandDac(palettePc->Dac()), error)) {
    Fail(error);
  }
}

}  // namespace cloudplane
