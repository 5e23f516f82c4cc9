#include "host/screenshots.h"

#include "host/png_image.h"

namespace cloudplane {

bool Screenshots::Open(const std::vector<ScreenshotRequest>& requests, std::string& error) {
  for (const ScreenshotRequest& request : requests) {
    Pending pending{request.frameCounter, AtomicFile()};
    if (!pending.file.Open(request.path, error)) return false;
    pending_.push_back(std::move(pending));
  }
  return true;
}

void Screenshots::OnRefresh(const VirtualPc& pc, bool videoWritten) {
  if (!tracker_.Refresh(pc, videoWritten)) return;
  for (Pending& pending : pending_) {
    if (pending.frameCounter != tracker_.FrameCounter() || !pending.file.is_open()) continue;
    std::string error;
    if (!WriteIndexedPng(pending.file, kScreenWidth, kScreenHeight, pc.Video().data(), kScreenWidth,
                         ExpandDac(pc.Dac()), error) &&
        error_.empty()) {
      error_ = error;
    }
  }
}

}  // namespace cloudplane
