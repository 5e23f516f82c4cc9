// Recorder: every frame the program draws, written to a file as it runs.
//
// OpenRecorder picks the format by the path: FILE.gif an animated GIF
// (coded on `threads` worker threads), FILE.rgb or "-" (standard output)
// raw rgb24 video, 320x200 per frame. Attach it to the VirtualPc; after the
// run, Finish() completes and commits the file, or Abandon() drops it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "machine/virtual_pc.h"

namespace cloudplane {

class Recorder : public PcObserver {
 public:
  // Told the number of frames written so far, each time it grows.
  using ProgressFunction = std::function<void(int framesWritten)>;

  void SetProgress(ProgressFunction progress) { progress_ = std::move(progress); }
  virtual int FramesWritten() const = 0;
  // Writes what is still pending and commits the file; on failure returns
  // false with one line in `error` and leaves no file behind.
  virtual bool Finish(std::string& error) = 0;
  // Drops the recording: no file is left.
  virtual void Abandon() = 0;

 protected:
  void Progress(int framesWritten) const {
    if (progress_) progress_(framesWritten);
  }

 private:
  ProgressFunction progress_;
};

// Null with a one-line reason in `error` when the file can't be created.
std::unique_ptr<Recorder> OpenRecorder(const std::string& path, int threads, std::string& error);

}  // namespace cloudplane
