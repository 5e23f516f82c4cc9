// Recorder: every frame the program draws, written to a file as it runs,
// in one of the recording formats (formats.h): an animated GIF, raw rgb24
// video, or pictures at the options' size for a .webp or a video
// (picture_recorder.h; in the remastered view remaster_recorder.h, each
// picture rendered at its moment). OpenRecorder (format_writers.h) opens
// the one for a format. It is a Capture (capture.h): Finish(true) completes
// and commits the file, Finish(false) drops it; it tells the frames written
// so far to a progress function (the session's progress line).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/capture/capture.h"

namespace cloudplane {

class Recorder : public Capture {
 public:
  // Told the number of frames written so far, each time it grows.
  using ProgressFunction = std::function<void(int framesWritten)>;

  void SetProgress(ProgressFunction progress) { progress_ = std::move(progress); }
  virtual int FramesWritten() const = 0;

 protected:
  void Progress(int framesWritten) const {
    if (progress_) progress_(framesWritten);
  }

 private:
  ProgressFunction progress_;
};

}  // namespace cloudplane
