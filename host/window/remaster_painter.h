// RemasterPainter: the window's remastered view, one picture at the
// drawable's own size for each display refresh, for the moment it will be
// shown.
//
// It follows the frames the program shows (FrameShown, with the moment each
// was due) on a RemasterClock, so a picture is for a continuous frame counter
// T that advances at the emulated rate; T stops at 1551, where the run ends
// (on the endless clock it runs on through the passes of the looping run).
// Paint() renders the picture for the moment `shownAt` (or, while the flight
// is paused, for the moment of the last picture) straight into the window's
// picture (Window::LockPicture) on all usable cores, then shows it;
// Times() holds each picture's render time. WriteScreenshot() writes the
// picture of the last moment shown, at the drawable's size, as an RGB PNG
// (F12 in this view). Start() starts the worker threads, or fails with
// "cannot start threads: ..." when the system refuses one: a run that opens
// in this view calls it before the run. Otherwise they start with the first
// picture, so a run that never shows the view never starts them; refused
// then (after F2), the painter says so once and renders on the window's
// thread alone.
//
// NextFraming() steps the framing on (F3 in the window): 4:3, widescreen,
// filled, then 4:3 again.
//
//   RemasterPainter painter(options.Style(), fps);
//   if (!painter.Start(error)) ...
//   painter.SetScene(scene);
//   painter.FrameShown(counter, dueSeconds);
//   if (painter.Ready()) painter.Paint(window, now + displayPeriod);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/window/window.h"
#include "remaster/remaster_scene.h"
#include "remaster/remaster_workers.h"
#include "screen/remaster_clock.h"
#include "screen/remaster_view.h"
#include "screen/render_times.h"

namespace cloudplane {

class RemasterPainter {
 public:
  // `fps`: the emulated refresh rate, nullopt when the run is unpaced.
  RemasterPainter(const RemasterStyle& style, std::optional<double> fps)
      : style_(style), clock_(fps.value_or(0), style.endless) {}

  bool Start(std::string& error);

  void SetScene(std::shared_ptr<const RemasterScene> scene) { scene_ = std::move(scene); }
  bool HasScene() const { return scene_ != nullptr; }
  void FrameShown(std::int32_t counter, double dueSeconds) { clock_.FrameShown(counter, dueSeconds); }
  bool Ready() const { return scene_ != nullptr && clock_.Started(); }

  // False when the window could not give a picture of the drawable's size.
  bool Paint(Window& window, double shownAt, bool paused = false);

  // The moment of the last picture painted.
  double Counter() const { return counter_; }
  void NextFraming();
  bool WriteScreenshot(Window& window, const std::string& path, std::string& error);

  const RenderTimes& Times() const { return times_; }
  const RemasterStyle& Style() const { return style_; }

 private:
  RemasterStyle style_;
  RemasterClock clock_;
  double counter_ = kRemasterFirstCounter;
  std::shared_ptr<const RemasterScene> scene_;
  std::unique_ptr<RemasterWorkers> workers_;
  RenderTimes times_;

  RemasterWorkers& Workers();
};

}  // namespace cloudplane
