// The remastered view's worker, a WebAssembly module of its own
// (cloudplane-remaster.js and .wasm, built with WebAssembly SIMD) that the
// page runs in a Web Worker, so that the pictures are drawn beside the
// page's thread, which runs the program and puts them on the canvas.
//
// The page writes the DAC the program loaded into cloudplane_worker_dac()'s
// 768 bytes and calls cloudplane_worker_scene(), which builds the map from
// the seed and the scene from that DAC; then cloudplane_worker_picture(width,
// rows, height, counter) draws the top `rows` rows of the width x height 4:3
// picture at the frame counter (the band lies in the top 96/200 rows, below
// which the picture is black) and returns them as RGBA bytes (R lowest), or
// 0 before a scene was built.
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

// 0x00RRGGBB to a canvas's bytes R, G, B, 255.
void XrgbToRgba(std::uint32_t* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t v = pixels[i];
    pixels[i] = 0xFF000000u | (v & 0x0000FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
  }
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE std::uint8_t* cloudplane_worker_dac() {
  static_assert(sizeof(cloudplane::DacTable) == 768);
  return &Dac()[0].red;
}

extern "C" EMSCRIPTEN_KEEPALIVE void cloudplane_worker_scene() {
  Scene() = cloudplane::BuildRemasterScene(cloudplane::kMapSeed, Dac());
}

extern "C" EMSCRIPTEN_KEEPALIVE const std::uint32_t* cloudplane_worker_picture(int width, int rows, int height,
                                                                               double counter) {
  if (!Scene() || width < 1 || rows < 1 || height < 1) return nullptr;
  std::vector<std::uint32_t>& pixels = Pixels();
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(rows);
  if (pixels.size() != count) pixels.assign(count, 0);
  const cloudplane::RemasterView view{width, rows, false, cloudplane::RemasterRect{0, 0, width, height}};
  cloudplane::RenderRemaster(*Scene(), counter, view, pixels.data(), static_cast<std::size_t>(width), 0, rows);
  XrgbToRgba(pixels.data(), count);
  return pixels.data();
}
