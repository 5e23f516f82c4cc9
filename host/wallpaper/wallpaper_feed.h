// WallpaperFeed: what the emulation thread of a wallpaper run hands the
// thread that draws.
//
// On the emulation side (OnFrame, a FrameObserver) it holds each refresh in
// mode 13h to its moment (--fps), keeps the remastered view's clock on every
// frame shown (so that T follows real time however long nothing was drawn),
// builds the remastered scene at the first refresh in graphics and keeps the
// newest screen for the exact view, counted by generation. The drawing side
// asks for the moment of any time (CounterAt), the scene and the newest
// screen, and may ask the run to stop (Stop: a key is queued at the next
// refresh). Finish() takes the run's exit code. `wake` runs, outside the
// lock, when the scene comes, when the run is finished and, in the exact
// view only, when a new screen comes: the remastered view sleeps until the
// compositor wants a picture.
// All calls are thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "host/process/options.h"
#include "host/process/steady_clock.h"
#include "machine/virtual_pc.h"
#include "remaster/remaster_scene.h"
#include "screen/remaster_clock.h"
#include "screen/shown_frame.h"

namespace cloudplane {

class WallpaperFeed final : public FrameObserver {
 public:
  WallpaperFeed(VirtualPc& pc, const Options& options, std::function<void()> wake);

  void OnFrame(const ShownFrame& frame) override;
  void Finish(int exitCode);

  // The drawing side.
  double CounterAt(double seconds);
  std::shared_ptr<const RemasterScene> Scene() const;
  // Copies the newest screen into `screen` when it is newer than
  // `generation`, and moves `generation` on.
  bool TakeScreen(std::uint64_t& generation, std::vector<std::uint32_t>& screen) const;
  void Stop();
  std::optional<int> Finished() const;

 private:
  void Wake() {
    if (wake_) wake_();
  }

  VirtualPc& pc_;
  std::function<void()> wake_;
  std::uint32_t seed_;
  bool remaster_;
  SteadyClock steady_;
  std::optional<Pacer> pacer_;
  mutable std::mutex mutex_;
  RemasterClock clock_;
  std::shared_ptr<const RemasterScene> scene_;
  std::vector<std::uint32_t> screen_;
  std::uint64_t generation_ = 0;
  bool stop_ = false;
  std::optional<int> exitCode_;
};

}  // namespace cloudplane
