// RemasterPainter: the window's remastered view, one picture at the
// drawable's own size for each display refresh, for the moment it will be
// shown.
//
// It follows the frames the program shows (FrameShown, with the moment each
// was due) on a RemasterClock, so a picture is for a continuous frame counter
// T that advances at the emulated rate; T stops at 1551, where the run ends.
// Paint() renders the picture for the moment `shownAt` (or, while the flight
// is paused, for the moment of the last picture) straight into the window's
// picture (Window::LockPicture) on all usable cores, then shows it;
// Times() holds each picture's render time. WriteScreenshot() writes the
// picture of the last moment shown, at the drawable's size, as an RGB PNG
// (F12 in this view). The worker threads start with the first picture, so a
// run that never shows the view never starts them.
//
//   RemasterPainter painter(widescreen, fps);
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
#include "screen/render_times.h"

namespace cloudplane {

class RemasterPainter {
 public:
  // `fps`: the emulated refresh rate, nullopt when the run is unpaced.
  RemasterPainter(bool widescreen, std::optional<double> fps) : widescreen_(widescreen), clock_(fps.value_or(0)) {}

  void SetScene(std::shared_ptr<const RemasterScene> scene) { scene_ = std::move(scene); }
  bool HasScene() const { return scene_ != nullptr; }
  void FrameShown(std::int32_t counter, double dueSeconds) { clock_.FrameShown(counter, dueSeconds); }
  bool Ready() const { return scene_ != nullptr && clock_.Started(); }

  // False when the window could not give a picture of the drawable's size.
  bool Paint(Window& window, double shownAt, bool paused = false);

  // The moment of the last picture painted.
  double Counter() const { return counter_; }
  bool WriteScreenshot(Window& window, const std::string& path, std::string& error);

  const RenderTimes& Times() const { return times_; }

 private:
  bool widescreen_;
  RemasterClock clock_;
  double counter_ = kRemasterFirstCounter;
  std::shared_ptr<const RemasterScene> scene_;
  std::unique_ptr<RemasterWorkers> workers_;
  RenderTimes times_;
};

}  // namespace cloudplane
