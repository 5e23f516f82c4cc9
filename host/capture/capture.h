// Capture: one file (or set of files) that a run writes, in the one shape
// that every capture has, so the session drives them all in one loop:
//
//   1. made and opened before the run (OpenCaptures, captures.h), so a path
//      that can't be written ends the run before it starts;
//   2. attached to the session's FrameFeed (screen/shown_frame.h), it is
//      shown every refresh, worked out once for all of them (or, attached to
//      a VirtualPc on its own, it works the frames out itself);
//   3. Finish(completed) after the run: when the program ended normally (exit
//      code 0, no stop signal) the capture commits what it holds, or reports
//      why it can't; otherwise it drops it all and leaves no file;
//   4. Error(): the first problem, one line such as "cannot write F: reason"
//      (CannotWrite, atomic_file.h), empty when there was none.
// A capture that renders pictures of its own (the remastered view's) tells
// how long they took through PictureTimes(), for --stats.
#pragma once

#include <string>
#include <utility>

#include "screen/render_times.h"
#include "screen/shown_frame.h"

namespace cloudplane {

class Capture : public FrameObserver {
 public:
  virtual void Finish(bool completed) = 0;
  const std::string& Error() const { return error_; }
  virtual const RenderTimes* PictureTimes() const { return nullptr; }

 protected:
  // Keeps the first problem only: later ones are its consequences.
  void Fail(std::string line) {
    if (error_.empty()) error_ = std::move(line);
  }

 private:
  std::string error_;
};

}  // namespace cloudplane
