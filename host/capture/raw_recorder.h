// RawRecorder: the drawn frames as raw video, 320x200 rgb24, one frame after
// another with nothing between them, each pixel through the DAC as it is at
// that frame (6-bit values expanded to 8). Standard output works too ("-");
// a write error (full disk, closed pipe) stops the writing, and Finish()
// then drops the file and reports it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/capture/recorder.h"
#include "host/capture/recording_request.h"
#include "host/platform/atomic_file.h"

namespace cloudplane {

inline constexpr std::size_t kRawFrameBytes = std::size_t{kScreenWidth} * kScreenHeight * 3;

class RawRecorder final : public Recorder {
 public:
  bool Open(const std::string& path, std::string& error);
  void OnFrame(const ShownFrame& frame) override;
  int FramesWritten() const override { return written_; }
  void Finish(bool completed) override;

 private:
  AtomicFile file_;
  std::vector<std::uint8_t> frame_ = std::vector<std::uint8_t>(kRawFrameBytes + 1);  // ScreenToRgb24's spare byte
  int written_ = 0;
  bool writeFailed_ = false;
};

// The writer of the raw format (format_writers.h), to the request's file or
// standard output.
std::unique_ptr<Recorder> OpenRawRecorder(const RecordingRequest& request, std::string& error);

}  // namespace cloudplane
