// FrameWatchingPc: DosPc for the DOS test programs, told of every frame as
// it is shown.
//
// Each keyboard poll, and the switch back to text, follows one frame drawn
// in mode 13h, the first with FrameCounter -1499. OnFrame(counter) returns
// true to end the run there: the next poll then reports a key.
#pragma once

#include <cstdint>

#include "dos/dos_pc.h"
#include "driver/demo.h"

namespace cloudplane::dos {

class FrameWatchingPc : public DosPc {
 public:
  void SetVideoMode(std::uint8_t mode) override {
    FrameShown();
    DosPc::SetVideoMode(mode);
    mode_ = mode;
  }
  void WriteVideo(std::uint16_t offset, const std::uint8_t* bytes, std::size_t count) override {
    drawn_ = true;
    DosPc::WriteVideo(offset, bytes, count);
  }
  bool KeyWaiting() override { return FrameShown() || DosPc::KeyWaiting(); }

  int FramesShown() const { return shown_; }

 protected:
  virtual bool OnFrame(std::int32_t frameCounter) = 0;

 private:
  bool FrameShown() {
    if (drawn_ && mode_ == kModeGraphics && !stopped_) {
      stopped_ = OnFrame(kFirstFrame + shown_);
      ++shown_;
    }
    drawn_ = false;
    return stopped_;
  }

  int shown_ = 0;
  std::uint8_t mode_ = kModeText;
  bool drawn_ = false;
  bool stopped_ = false;
};

}  // namespace cloudplane::dos
