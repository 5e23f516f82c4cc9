/*
 * Holds an open file for each request and writes the PNG when the tracker reaches its frame.
 * Whether a file is still open tells the requests left to serve, both at a refresh and in Finish.
 * error_ keeps the first failure.
 */
#include "host/screenshots.h"

#include <string>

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
    // The loop goes on after a match, since several requests may name the same frame; a file no
    // longer open is passed over if that counter comes round again.
    if (pending.frameCounter != tracker_.FrameCounter() || !pending.file.is_open()) continue;
    std::string error;
    if (!WriteIndexedPng(pending.file, kScreenWidth, kScreenHeight, pc.Video().data(), kScreenWidth,
                         ExpandDac(pc.Dac()), error) &&
        error_.empty()) {
      error_ = error;
    }
  }
}

void Screenshots::Finish() {
  std::string unwritten;
  for (Pending& pending : pending_) {
    if (!pending.file.is_open()) continue;
    if (!unwritten.empty()) unwritten += ", ";
    unwritten += pending.file.path() + " (frame " + std::to_string(pending.frameCounter) + ")";
    pending.file.Abandon();
  }
  // Tested after the loop, so the open files are abandoned even when an earlier write error is the
  // one reported.
  if (unwritten.empty() || !error_.empty()) return;
  error_ = "not written: " + unwritten + "; the run ended ";
  error_ += tracker_.FramesShown() == 0 ? std::string("before its first frame")
                                        : "after frame " + std::to_string(tracker_.FrameCounter());
}

}  // namespace cloudplane
