#include "host/capture/pictures/remaster_recorder.h"

#include <algorithm>
#include <chrono>

#include "driver/demo.h"
#include "host/capture/atomic_file.h"
#include "remaster/remaster_time.h"
#include "screen/remaster_view.h"

namespace cloudplane {

RemasterRecorder::RemasterRecorder(const RemasterView& view, std::uint32_t seed, int threads, Rate refreshRate,
                                   std::optional<Rate> outputRate)
    : view_(view), seed_(seed), threads_(threads), refreshRate_(refreshRate), outputRate_(outputRate) {}

bool RemasterRecorder::Open(RecordFormat format, const std::string& path, const EncoderSettings& settings,
                            std::string& error) {
  path_ = path;
  const Rate tick = outputRate_ ? *outputRate_ : refreshRate_;
  const PictureFormat picture{view_.width, view_.height, tick.denominator, tick.numerator};
  writer_ = OpenPictureWriter(format, path, picture, settings, error);
  return writer_ != nullptr;
}

bool RemasterRecorder::PictureBefore(std::int64_t n, std::int64_t frames) const {
  // n x out.den / out.num < frames x rate.den / rate.num
  return n * outputRate_->denominator * refreshRate_.numerator <
         frames * refreshRate_.denominator * outputRate_->numerator;
}

void RemasterRecorder::Add(double counter, std::int64_t tick) {
  const auto start = std::chrono::steady_clock::now();
  workers_->Render(*scene_, std::min(counter, kRemasterLastCounter), view_, picture_.data(),
                   static_cast<std::size_t>(view_.width));
  times_.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  writerFailed_ = !writer_->Add(picture_.data(), tick);
}

void RemasterRecorder::OnRefresh(const VirtualPc& pc, bool videoWritten) {
  if (!tracker_.Refresh(pc, videoWritten)) return;
  if (!scene_) {
    scene_ = BuildRemasterScene(seed_, pc.Dac());
    workers_ = std::make_unique<RemasterWorkers>(threads_);
    picture_.resize(static_cast<std::size_t>(view_.width) * static_cast<std::size_t>(view_.height));
  }
  const std::int64_t frame = tracker_.FramesShown() - 1;
  if (!outputRate_) {
    if (!writerFailed_) Add(tracker_.FrameCounter(), frame);
    pictures_ = frame + 1;
  } else {
    while (!writerFailed_ && PictureBefore(pictures_, frame + 1)) {
      // Picture n's moment: n / out seconds, at `rate` frames a second.
      const double seconds = static_cast<double>(pictures_) * static_cast<double>(outputRate_->denominator) /
                             static_cast<double>(outputRate_->numerator);
      const double frames =
          seconds * static_cast<double>(refreshRate_.numerator) / static_cast<double>(refreshRate_.denominator);
      Add(kRemasterFirstCounter + frames, pictures_);
      ++pictures_;
    }
  }
  Progress(tracker_.FramesShown());
}

void RemasterRecorder::Finish(bool completed) {
  workers_.reset();
  if (!completed) {
    writer_->Abandon();
    return;
  }
  std::string error;
  if (tracker_.FramesShown() == 0) {
    writer_->Abandon();
    Fail(CannotWrite(path_, "no frame was drawn"));
    return;
  }
  const std::int64_t end = outputRate_ ? pictures_ : tracker_.FramesShown();
  // No line when a stop signal cut a write short: the run ends for that.
  if (!writer_->Commit(end, error) && !error.empty()) Fail(error);
}

}  // namespace cloudplane
