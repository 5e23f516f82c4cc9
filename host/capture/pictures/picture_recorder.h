// PictureRecorder: the classic view recorded as pictures (.webp and the
// videos): each drawn screen through the DAC, presented at the recording's
// size (Presentation, screen/presentation.h: smooth or by whole numbers,
// --scaling), handed to a PictureWriter.
//
// Time runs at the emulated refresh rate (`rate`, refreshes a second: the
// VGA's 25,175,000 / 359,200 unless --fps set another), frame k being shown
// from k / rate seconds on. Without an output rate every frame is a picture
// at tick k of a time base of one refresh. With `outputFps` (pictures a
// second, a fraction) the recording is constant-rate: picture n is the
// screen shown at n / outputFps seconds into the run, for as long as the run
// shows frames. The end is the moment the last frame's refresh ends. It is a
// Capture (capture.h) and a Recorder: Finish(true) commits the file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/capture/pictures/picture_writer.h"
#include "host/capture/recorder.h"
#include "host/capture/recording_rate.h"
#include "host/process/formats.h"
#include "screen/presentation.h"

namespace cloudplane {

class PictureRecorder final : public Recorder {
 public:
  PictureRecorder(int width, int height, Rate refreshRate, std::optional<Rate> outputRate,
                  Scaling scaling = Scaling::kSmooth);
  bool Open(RecordFormat format, const std::string& path, const EncoderSettings& settings, std::string& error);
  void OnFrame(const ShownFrame& frame) override;
  int FramesWritten() const override { return framesShown_; }
  void Finish(bool completed) override;

 private:
  Presentation presentation_;
  Rate refreshRate_;
  std::optional<Rate> outputRate_;
  std::unique_ptr<PictureWriter> writer_;
  std::string path_;
  int framesShown_ = 0;
  std::vector<std::uint32_t> picture_;
  std::int64_t pictures_ = 0;  // handed to the writer so far
  bool writerFailed_ = false;  // a picture was refused: the rest are not made
};

}  // namespace cloudplane
