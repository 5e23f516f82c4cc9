#include "host/capture/remaster_screenshots.h"

#include <chrono>
#include <cstdio>

#include "host/capture/png_image.h"
#include "host/process/thread_group.h"
#include "screen/remaster_view.h"

namespace cloudplane {
namespace {

std::string MomentText(double moment) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", moment);
  return text;
}

}  // namespace

bool RemasterScreenshots::Open(const std::vector<ScreenshotRequest>& requests, const RemasterView& view,
                               std::uint32_t seed, int threads, std::string& error) {
  view_ = view;
  seed_ = seed;
  // The workers first, so that a system that refuses them sees no file.
  if (!requests.empty()) {
    workers_ = std::make_unique<RemasterWorkers>();
    if (!workers_->Start(threads, std::make_unique<ThreadGroup>(), error)) return false;
    picture_.resize(static_cast<std::size_t>(view_.width) * static_cast<std::size_t>(view_.height));
  }
  for (const ScreenshotRequest& request : requests) {
    Pending pending{request, AtomicFile()};
    if (!pending.file.Open(request.path, error)) return false;
    pending_.push_back(std::move(pending));
  }
  return true;
}

void RemasterScreenshots::OnFrame(const ShownFrame& frame) {
  if (!frame.IsNew()) return;
  framesShown_ = frame.FramesShown();
  lastFrame_ = frame.FrameCounter();
  if (!scene_) scene_ = BuildRemasterScene(seed_, frame.Pc().Dac());
  for (Pending& pending : pending_) {
    const bool due = view_.endless || pending.request.frameCounter == lastFrame_;
    if (due && pending.file.is_open()) Write(pending);
  }
}

void RemasterScreenshots::Write(Pending& pending) {
  const auto start = std::chrono::steady_clock::now();
  workers_->Render(*scene_, pending.request.moment, view_, picture_.data(), static_cast<std::size_t>(view_.width));
  times_.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  std::string error;
  if (!WriteRgbPng(pending.file, view_.width, view_.height, picture_.data(), static_cast<std::size_t>(view_.width),
                   error)) {
    Fail(error);
  }
}

void RemasterScreenshots::Finish(bool completed) {
  std::string unwritten;
  for (Pending& pending : pending_) {
    if (!pending.file.is_open()) continue;
    if (!unwritten.empty()) unwritten += ", ";
    unwritten += pending.file.path() + " (T " + MomentText(pending.request.moment) + ")";
    pending.file.Abandon();
  }
  workers_.reset();
  if (!completed || unwritten.empty()) return;
  Fail("not written: " + unwritten + "; the run ended " +
       (framesShown_ == 0 ? std::string("before its first frame") : "after frame " + std::to_string(lastFrame_)));
}

}  // namespace cloudplane
