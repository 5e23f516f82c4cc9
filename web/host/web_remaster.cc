#include "web/host/web_remaster.h"

#include <emscripten.h>

#include <algorithm>

#include "map/build.h"
#include "remaster/render_remaster.h"
#include "screen/remaster_view.h"

namespace cloudplane {
namespace {

EM_JS(double, cloudplane_remaster_now_ms, (), { return performance.now(); });

// 0x00RRGGBB to the canvas's bytes R, G, B, 255.
void XrgbToRgba(std::uint32_t* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t v = pixels[i];
    pixels[i] = 0xFF000000u | (v & 0x0000FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
  }
}

}  // namespace

void WebRemaster::Reset() { clock_ = RemasterClock(kRemasterDefaultFps); }

void WebRemaster::SetDac(const DacTable& dac) {
  if (dac_ != dac) scene_.reset();
  dac_ = dac;
}

void WebRemaster::FrameShown(std::int32_t counter, double dueMs) { clock_.FrameShown(counter, dueMs / 1e3); }

const std::uint32_t* WebRemaster::Picture(int width, int rows, int height, double shownAtMs) {
  if (!dac_ || !clock_.Started() || width < 1 || rows < 1 || height < 1) return nullptr;
  if (!scene_) scene_ = BuildRemasterScene(kMapSeed, *dac_);
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(rows);
  if (pixels_.size() != count) pixels_.assign(count, 0);
  const double counter = std::min(clock_.CounterAt(shownAtMs / 1e3), kRemasterLastCounter);
  const double start = cloudplane_remaster_now_ms();
  const RemasterView view{width, rows, false, RemasterRect{0, 0, width, height}};
  RenderRemaster(*scene_, counter, view, pixels_.data(), static_cast<std::size_t>(width), 0, rows);
  XrgbToRgba(pixels_.data(), count);
  times_.Add((cloudplane_remaster_now_ms() - start) / 1e3);
  return pixels_.data();
}

WebRemaster& PageRemaster() {
  static WebRemaster remaster;
  return remaster;
}

}  // namespace cloudplane
