#include "host/terminal/remaster_terminal_view.h"

#include <algorithm>
#include <cmath>

#include "host/process/steady_clock.h"
#include "screen/remaster_view.h"

namespace cloudplane {

RemasterTerminalView::RemasterTerminalView(RemasterWorkers& workers, const RemasterStyle& style,
                                           std::optional<double> fps, double outputFps)
    : workers_(workers), style_(style), period_(1 / outputFps), clock_(fps.value_or(0), style.endless) {}

double RemasterTerminalView::Now() { return std::chrono::duration<double>(SteadyClock{}.Now()).count(); }

bool RemasterTerminalView::WantsScene() const {
  std::lock_guard lock(mutex_);
  return scene_ == nullptr;
}

void RemasterTerminalView::SetScene(std::shared_ptr<const RemasterScene> scene) {
  std::lock_guard lock(mutex_);
  scene_ = std::move(scene);
}

void RemasterTerminalView::FrameShown(std::int32_t counter, double dueSeconds) {
  std::lock_guard lock(mutex_);
  clock_.FrameShown(counter, dueSeconds);
}

bool RemasterTerminalView::TakeNew() {
  const double now = Now();
  std::lock_guard lock(mutex_);
  if (scene_ == nullptr || !clock_.Started()) return false;
  if (!nextDue_) nextDue_ = now;
  if (now < *nextDue_) return false;
  // The moments that went by while the terminal was busy are dropped.
  const double missed = std::floor((now - *nextDue_) / period_);
  offered_ += 1 + static_cast<int>(missed);
  *nextDue_ += (missed + 1) * period_;
  counter_ = clock_.CounterAt(now);
  if (!style_.endless) counter_ = std::min(counter_, kRemasterLastCounter);
  return true;
}

void RemasterTerminalView::Draw(int width, int height, std::uint32_t* pixels, bool /*cells*/) {
  std::shared_ptr<const RemasterScene> scene;
  {
    std::lock_guard lock(mutex_);
    scene = scene_;
  }
  // Each pixel, of a cell or of the terminal, is already the plane's average
  // over what it covers.
  const auto start = std::chrono::steady_clock::now();
  workers_.Render(*scene, counter_, RemasterViewFor(width, height, style_), pixels, static_cast<std::size_t>(width));
  times_.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

int RemasterTerminalView::Offered() const { return offered_; }

int RemasterTerminalView::WaitMilliseconds() const {
  if (!nextDue_) return -1;
  return std::max(0, static_cast<int>(std::ceil((*nextDue_ - Now()) * 1e3)));
}

}  // namespace cloudplane
