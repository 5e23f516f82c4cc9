#include "host/capture/screenshots.h"

#include <string>

#include "host/capture/png_image.h"

namespace cloudplane {

bool WriteScreenPng(const VirtualPc& pc, AtomicFile& file, std::string& error) {
  // Rows are packed, so the stride is the width; the palette is the DAC at this call.
  return WriteIndexedPng(file, kScreenWidth, kScreenHeight, pc.Video().data(), kScreenWidth, ExpandDac(pc.Dac()),
                         error);
}

bool Screenshots::Open(const std::vector<ScreenshotRequest>& requests, std::string& error) {
  for (const ScreenshotRequest& request : requests) {
    Pending pending{request.frameCounter, AtomicFile()};
    if (!pending.file.Open(request.path, error)) return false;
    pending_.push_back(std::move(pending));
  }
  return true;
}

void Screenshots::OnFrame(const ShownFrame& frame) {
  if (!frame.IsNew()) return;
  framesShown_ = frame.FramesShown();
  lastFrame_ = frame.FrameCounter();
  for (Pending& pending : pending_) {
    if (pending.frameCounter != lastFrame_ || !pending.file.is_open()) continue;
    std::string error;
    if (!WriteScreenPng(frame.Pc(), pending.file, error)) Fail(error);
  }
}

void Screenshots::Finish(bool completed) {
  std::string unwritten;
  for (Pending& pending : pending_) {
    if (!pending.file.is_open()) continue;
    if (!unwritten.empty()) unwritten += ", ";
    unwritten += pending.file.path() + " (frame " + std::to_string(pending.frameCounter) + ")";
    pending.file.Abandon();
  }
  // A run that failed or was stopped has its own reason.
  if (!completed || unwritten.empty()) return;
  Fail("not written: " + unwritten + "; the run ended " +
       (framesShown_ == 0 ? std::string("before its first frame") : "after frame " + std::to_string(lastFrame_)));
}

}  // namespace cloudplane
