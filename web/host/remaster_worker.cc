// The remastered view's worker, a WebAssembly module of its own
// (cloudplane-remaster.js and .wasm, built with WebAssembly SIMD) that the
// page runs in a Web Worker, so that the pictures are drawn beside the
// page's thread, which runs the program and puts them on the canvas.
//
// The page writes the DAC the program loaded into cloudplane_worker_dac()'s
// 768 bytes and calls cloudplane_worker_scene(), which builds the map from
// the seed and the scene from that DAC; then cloudplane_worker_picture(width,
// height, firstRow, rows, counter, style) draws rows firstRow ... firstRow +
// rows - 1 of the width x height picture at the frame counter, framed and
// clocked as `style` says (bit 0 widescreen, bit 1 filled, bit 2 endless),
// and returns them as RGBA bytes (R lowest), which the kernel writes so, or
// 0 before a scene was built. The page splits each picture's rows between
// several workers, each drawing its strip.
#include <emscripten.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "machine/virtual_pc.h"
#include "map/build.h"
#include "remaster/remaster_scene.h"
#include "remaster/render_remaster.h"
#include "screen/remaster_view.h"

namespace {

cloudplane::DacTable& Dac() {
  static cloudplane::DacTable dac{};
  return dac;
}

std::optional<cloudplane::RemasterScene>& Scene() {
  static std::optional<cloudplane::RemasterScene> scene;
  return scene;
}

std::vector<std::uint32_t>& Pixels() {
  static std::vector<std::uint32_t> pixels;
  return pixels;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE std::uint8_t* cloudplane_worker_dac() {
  static_assert(sizeof(cloudplane::DacTable) == 768);
  return &Dac()[0].red;
}

extern "C" EMSCRIPTEN_KEEPALIVE void cloudplane_worker_scene() {
  Scene() = cloudplane::BuildRemasterScene(cloudplane::kMapSeed, Dac());
}

extern "C" EMSCRIPTEN_KEEPALIVE const std::uint32_t* cloudplane_worker_picture(int width, int height, int firstRow,
                                                                               int rows, double counter, int style) {
  if (!Scene() || width < 1 || height < 1 || firstRow < 0 || rows < 1 || firstRow + rows > height) return nullptr;
  // The whole picture's rows, of which this strip is drawn: rows are placed
  // by their number in the picture.
  std::vector<std::uint32_t>& pixels = Pixels();
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (pixels.size() != count) pixels.assign(count, 0);
  cloudplane::RemasterView view =
      cloudplane::RemasterViewFor(width, height, {(style & 1) != 0, (style & 2) != 0, (style & 4) != 0});
  view.rgba = true;
  cloudplane::RenderRemaster(*Scene(), counter, view, pixels.data(), static_cast<std::size_t>(width), firstRow, rows);
  return pixels.data() + static_cast<std::size_t>(firstRow) * static_cast<std::size_t>(width);
}
