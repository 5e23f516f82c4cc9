// RemasterTerminalView: the remastered view in the terminal, a picture of
// the plane at the moment it is drawn, at the terminal's size.
//
// The emulation side builds the scene once the program is in graphics
// (SetScene; WantsScene() tells whether it still has to) and tells each
// frame the program shows with the moment it was due (FrameShown), which
// the view's RemasterClock follows. The writer then takes a picture up to
// `outputFps` times a second (TakeNew), for the counter of that moment,
// and the picture is rendered on the workers at the size the writer asks
// for: in cells two pixels a cell, each the average of the plane over what
// it covers, or at the terminal's pixels, in the style's framing (4:3, the
// band across the whole width, or the plane filling it all) and on its clock
// (the flight's, or the endless one, which flies on through the passes). A slow terminal gets fewer pictures: the
// moments it couldn't take count as offered but not drawn. Times() holds the render time of each picture, for --stats.
// The emulation side's calls and the writer's may come from their two threads at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "host/terminal/terminal_view.h"
#include "remaster/remaster_scene.h"
#include "remaster/remaster_workers.h"
#include "screen/remaster_clock.h"
#include "screen/remaster_view.h"
#include "screen/render_times.h"

namespace cloudplane {

class RemasterTerminalView final : public TerminalView {
 public:
  // `fps`: the emulated refresh rate, nullopt when the run is unpaced.
  RemasterTerminalView(RemasterWorkers& workers, const RemasterStyle& style, std::optional<double> fps,
                       double outputFps);

  // The emulation side.
  bool WantsScene() const;
  void SetScene(std::shared_ptr<const RemasterScene> scene);
  void FrameShown(std::int32_t counter, double dueSeconds);

  // The writer's.
  bool TakeNew() override;
  void Draw(int width, int height, std::uint32_t* pixels, bool cells) override;
  int Offered() const override;
  int WaitMilliseconds() const override;
  const RenderTimes& Times() const { return times_; }

  // Seconds on the clock the moments are told on (the pacer's).
  static double Now();

 private:
  RemasterWorkers& workers_;
  RemasterStyle style_;
  double period_;
  mutable std::mutex mutex_;
  std::shared_ptr<const RemasterScene> scene_;
  RemasterClock clock_;

  // The writer's own.
  std::optional<double> nextDue_;
  double counter_ = kRemasterFirstCounter;
  int offered_ = 0;
  RenderTimes times_;
};

}  // namespace cloudplane
