#include "host/capture/pictures/picture_recorder.h"

#include <utility>

#include "host/capture/format_writers.h"

namespace cloudplane {

PictureRecorder::PictureRecorder(int width, int height, Rate refreshRate, std::optional<Rate> outputRate,
                                 Scaling scaling)
    : presentation_(width, height, scaling),
      refreshRate_(refreshRate),
      outputRate_(outputRate),
      picture_(presentation_.Pixels()) {}

bool PictureRecorder::Open(RecordFormat format, const std::string& path, const EncoderSettings& settings,
                           std::string& error) {
  path_ = path;
  RecordingRequest request;
  request.format = FormatOf(format);
  request.path = path;
  request.width = presentation_.Width();
  request.height = presentation_.Height();
  request.refreshRate = refreshRate_;
  request.outputRate = outputRate_;
  request.settings = settings;
  writer_ = OpenPictureWriter(request, error);
  return writer_ != nullptr;
}

void PictureRecorder::OnFrame(const ShownFrame& frame) {
  if (!frame.IsNew()) return;
  framesShown_ = frame.FramesShown();
  const std::int64_t index = framesShown_ - 1;
  // The pictures this frame is on the screen for: all, or none at a low
  // output rate.
  const bool shown = !outputRate_ || PictureBefore(pictures_, *outputRate_, index + 1, refreshRate_);
  if (shown && !writerFailed_) {
    presentation_.Present(frame.Xrgb(), picture_.data());
    if (!outputRate_) {
      writerFailed_ = !writer_->Add(picture_.data(), index);
      pictures_ = index + 1;
    } else {
      while (!writerFailed_ && PictureBefore(pictures_, *outputRate_, index + 1, refreshRate_)) {
        writerFailed_ = !writer_->Add(picture_.data(), pictures_);
        ++pictures_;
      }
    }
  }
  Progress(framesShown_);
}

void PictureRecorder::Finish(bool completed) {
  const std::int64_t end = outputRate_ ? pictures_ : framesShown_;
  std::string line = FinishPictures(*writer_, path_, completed, framesShown_, end);
  if (!line.empty()) Fail(std::move(line));
}

}  // namespace cloudplane
