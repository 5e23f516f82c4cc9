#include "host/wallpaper/wallpaper_feed.h"

#include <algorithm>
#include <chrono>

#include "machine/bios_keys.h"
#include "screen/remaster_view.h"
#include "screen/screen_pixels.h"

namespace cloudplane {

WallpaperFeed::WallpaperFeed(VirtualPc& pc, const Options& options, std::function<void()> wake)
    : pc_(pc),
      wake_(std::move(wake)),
      seed_(options.seed),
      remaster_(options.view == ViewKind::kRemaster),
      clock_(options.fps.value_or(0), options.endless),
      screen_(kScreenPixels) {
  if (options.fps) pacer_.emplace(*options.fps, steady_);
}

void WallpaperFeed::OnFrame(const ShownFrame& frame) {
  if (pc_.Mode() != kModeGraphics) return;
  if (pacer_) pacer_->Wait();
  bool stop = false;
  bool news = false;
  {
    const std::lock_guard lock(mutex_);
    stop = stop_;
    if (remaster_ && !scene_) {
      // In graphics the program has built its map and loaded the DAC.
      scene_ = std::make_shared<const RemasterScene>(BuildRemasterScene(seed_, pc_.Dac()));
      news = true;
    }
    if (frame.IsNew()) {
      const auto due = pacer_ ? pacer_->LastDue() : steady_.Now();
      clock_.FrameShown(frame.FrameCounter(), std::chrono::duration<double>(due).count());
      if (!remaster_) {
        std::copy_n(frame.Xrgb(), screen_.size(), screen_.begin());
        ++generation_;
        news = true;
      }
    }
  }
  if (stop && pc_.KeysQueued() == 0) pc_.QueueKey(kEscapeKeystroke);
  if (news) Wake();
}

void WallpaperFeed::Finish(int exitCode) {
  {
    const std::lock_guard lock(mutex_);
    exitCode_ = exitCode;
  }
  Wake();
}

double WallpaperFeed::CounterAt(double seconds) {
  const std::lock_guard lock(mutex_);
  const double counter = clock_.CounterAt(seconds);
  return clock_.Endless() ? counter : std::min(counter, kRemasterLastCounter);
}

std::shared_ptr<const RemasterScene> WallpaperFeed::Scene() const {
  const std::lock_guard lock(mutex_);
  return clock_.Started() ? scene_ : nullptr;
}

bool WallpaperFeed::TakeScreen(std::uint64_t& generation, std::vector<std::uint32_t>& screen) const {
  const std::lock_guard lock(mutex_);
  if (generation_ == 0 || generation == generation_) return false;
  screen = screen_;
  generation = generation_;
  return true;
}

void WallpaperFeed::Stop() {
  const std::lock_guard lock(mutex_);
  stop_ = true;
}

std::optional<int> WallpaperFeed::Finished() const {
  const std::lock_guard lock(mutex_);
  return exitCode_;
}

}  // namespace cloudplane
