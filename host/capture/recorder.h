// Recorder: every frame the program draws, written to a file as it runs.
//
// OpenRecorder makes the recorder for the format the option parser chose:
// an animated GIF (coded on `threads` worker threads), raw rgb24 video,
// 320x200 a frame, to a file or to standard output ("-"), or pictures at the
// options' size for a .webp or a video (picture_recorder.h; in the
// remastered view remaster_recorder.h, each picture rendered at its moment). It is a Capture
// (capture.h): Finish(true) completes and commits the file, Finish(false)
// drops it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/capture/capture.h"
#include "host/process/options.h"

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

// Null with a one-line reason in `error` when the file can't be created.
std::unique_ptr<Recorder> OpenRecorder(const Options& options, int threads, std::string& error);

}  // namespace cloudplane
