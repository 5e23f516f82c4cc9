// RawRecorder: the drawn frames as raw video, 320x200 rgb24, one frame after
// another with nothing between them, each pixel through the DAC as it is at
// that frame (6-bit values expanded to 8). Standard output works too ("-");
// a write error (full disk, closed pipe) stops the writing, and Finish()
// then drops the file and reports it.
#pragma once

#include <string>
#include <vector>

#include "host/capture/recorder.h"
#include "host/platform/atomic_file.h"
#include "screen/frame_tracker.h"

namespace cloudplane {

inline constexpr std::size_t kRawFrameBytes = std::size_t{kScreenWidth} * kScreenHeight * 3;

class RawRecorder final : public Recorder {
 public:
  bool Open(const std::string& path, std::string& error);
  void OnRefresh(const VirtualPc& pc, bool videoWritten) override;
  int FramesWritten() const override { return written_; }
  void Finish(bool completed) override;

 private:
  AtomicFile file_;
  FrameTracker tracker_;
  std::vector<std::uint8_t> frame_ = std::vector<std::uint8_t>(kRawFrameBytes + 1);  // ScreenToRgb24's spare byte
  int written_ = 0;
  bool writeFailed_ = false;
};

}  // namespace cloudplane
