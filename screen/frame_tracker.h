// FrameTracker: which program frame a refresh shows.
//
// Every refresh in mode 13h whose video memory was written since the last
// one shows a newly drawn frame; the first is FrameCounter -1499 and each
// further one the next. A looping run starts again at -1499 after 1551: every
// pass but the last shows all 3,051 frames. Feed it every refresh; it answers
// for the last.
// FrameCounterObserver is the same as an observer that only counts.
#pragma once

#include <cstdint>

#include "driver/demo.h"
#include "machine/virtual_pc.h"

namespace cloudplane {

class FrameTracker {
 public:
  // True when this refresh shows a new frame.
  bool Refresh(const VirtualPc& pc, bool videoWritten) {
    if (!videoWritten || pc.Mode() != kModeGraphics) return false;
    ++framesShown_;
    return true;
  }
  int FramesShown() const { return framesShown_; }
  std::int32_t FrameCounter() const { return kFirstFrame + (framesShown_ - 1) % kFrameCount; }
  // Which pass of a looping run the last frame belongs to, from 1.
  int Pass() const { return (framesShown_ - 1) / kFrameCount + 1; }

 private:
  int framesShown_ = 0;
};

// An observer that only counts the frames shown.
class FrameCounterObserver final : public PcObserver {
 public:
  void OnRefresh(const VirtualPc& pc, bool videoWritten) override { tracker_.Refresh(pc, videoWritten); }
  int Shown() const { return tracker_.FramesShown(); }

 private:
  FrameTracker tracker_;
};

}  // namespace cloudplane
