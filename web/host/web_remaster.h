// WebRemaster: the page's remastered view, a picture at the page's own size
// for each animation frame, drawn while the program waits for its next
// refresh.
//
// The feed tells it the DAC and each frame shown, with the moment it was due
// (ms of performance.now(), the pacer's due time), on a RemasterClock; the
// page then asks for a picture with cloudplane_remaster_picture (web_main.cc)
// for the moment it will be shown. Picture() builds the scene the first time
// (on the program's thread, between two of its calls: BuildRemasterScene
// keeps its noise state), renders the top `rows` rows of the width x height
// 4:3 picture (the band lies in its top 96/200; below it the picture is
// black, which the page leaves to the screen under it) on this thread with the
// WebAssembly SIMD kernel, and turns them into RGBA bytes for a canvas's
// image data. It returns nullptr until the program has shown its first
// frame.
// Reset() starts a new run's clock; the scene stays (the same map, the same
// DAC).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "machine/virtual_pc.h"
#include "remaster/remaster_scene.h"
#include "screen/remaster_clock.h"
#include "screen/render_times.h"

namespace cloudplane {

class WebRemaster {
 public:
  void Reset();
  void SetDac(const DacTable& dac);
  void FrameShown(std::int32_t counter, double dueMs);

  // width x rows RGBA pixels (R in the lowest byte), or nullptr.
  const std::uint32_t* Picture(int width, int rows, int height, double shownAtMs);
  const RenderTimes& Times() const { return times_; }

 private:
  std::optional<DacTable> dac_;
  std::optional<RemasterScene> scene_;
  RemasterClock clock_{kRemasterDefaultFps};
  std::vector<std::uint32_t> pixels_;
  RenderTimes times_;
};

// The page's one remastered view, kept across runs.
WebRemaster& PageRemaster();

}  // namespace cloudplane
