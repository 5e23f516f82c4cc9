#include "host/capture/pictures/remaster_recorder.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "driver/demo.h"
#include "host/capture/format_writers.h"
#include "host/process/thread_group.h"
#include "remaster/remaster_time.h"
#include "screen/remaster_view.h"

namespace cloudplane {

RemasterRecorder::RemasterRecorder(const RemasterView& view, std::uint32_t seed, int threads, Rate refreshRate,
                                   std::optional<Rate> outputRate)
    : view_(view), seed_(seed), threads_(threads), refreshRate_(refreshRate), outputRate_(outputRate) {}

bool RemasterRecorder::Open(RecordFormat format, const std::string& path, const EncoderSettings& settings,
                            std::string& error) {
  path_ = path;
  // The workers first, so that a system that refuses them sees no file.
  workers_ = std::make_unique<RemasterWorkers>();
  if (!workers_->Start(threads_, std::make_unique<ThreadGroup>(), error)) return false;
  RecordingRequest request;
  request.format = FormatOf(format);
  request.path = path;
  request.width = view_.width;
  request.height = view_.height;
  request.refreshRate = refreshRate_;
  request.outputRate = outputRate_;
  request.settings = settings;
  request.view = ViewKind::kRemaster;
  request.style = {view_.widescreen, view_.fill, view_.endless};
  request.seed = seed_;
  // Drawn in 10 bits for a writer that keeps them.
  view_.deep = request.Pictures().bits == PictureBits::kXrgb10;
  writer_ = OpenPictureWriter(request, error);
  return writer_ != nullptr;
}

// Needs the scene and the picture buffer that OnRefresh() makes at the first frame. The time
// recorded covers the rendering alone, not the writer's work or any wait in it.
void RemasterRecorder::Add(double counter, std::int64_t tick) {
  const auto start = std::chrono::steady_clock::now();
  // At 70 refreshes and 140 pictures a second, picture 6101 falls at counter 1551.5, past the
  // run's last, and is drawn at 1551.
  workers_->Render(*scene_, std::min(counter, kRemasterLastCounter), view_, picture_.data(),
                   static_cast<std::size_t>(view_.width));
  times_.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  writerFailed_ = !writer_->Add(picture_.data(), tick);
}

void RemasterRecorder::OnFrame(const ShownFrame& frame) {
  if (!frame.IsNew()) return;
  framesShown_ = frame.FramesShown();
  if (!scene_) {
    scene_ = BuildRemasterScene(seed_, frame.Pc().Dac());
    picture_.resize(static_cast<std::size_t>(view_.width) * static_cast<std::size_t>(view_.height));
  }
  const std::int64_t index = framesShown_ - 1;
  if (!outputRate_) {
    if (!writerFailed_) Add(frame.FrameCounter(), index);
    pictures_ = index + 1;
  } else {
    while (!writerFailed_ && PictureBefore(pictures_, *outputRate_, index + 1, refreshRate_)) {
      // Picture n's moment: n / out seconds, at `rate` frames a second.
      const double seconds = static_cast<double>(pictures_) * static_cast<double>(outputRate_->denominator) /
                             static_cast<double>(outputRate_->numerator);
      const double frames =
          seconds * static_cast<double>(refreshRate_.numerator) / static_cast<double>(refreshRate_.denominator);
      Add(kRemasterFirstCounter + frames, pictures_);
      ++pictures_;
    }
  }
  Progress(framesShown_);
}

void RemasterRecorder::Finish(bool completed) {
  workers_.reset();
  const std::int64_t end = outputRate_ ? pictures_ : framesShown_;
  std::string line = FinishPictures(*writer_, path_, completed, framesShown_, end);
  if (!line.empty()) Fail(std::move(line));
}

}  // namespace cloudplane
