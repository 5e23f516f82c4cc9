// RemasterClock: the remastered view's frame counter T at any moment of a
// host's clock, following the frames the program shows.
//
// The host tells it each newly shown frame: its FrameCounter and the moment
// it was due (seconds on the host's clock; the pacer's due time, so the
// moments are evenly spaced). CounterAt(t) is then
//   T = counter + (t - due) * fps
// of the newest frame: -1499 at the first frame, advancing by `fps` a second
// in between, so a picture can be drawn for any moment, such as the display
// refresh that will show it. T never goes back, and runs at most kLead frames
// past the newest frame shown: when the emulation stalls the view waits
// rather than running ahead of the program. Unpaced (fps 0) T is the newest
// frame's counter. T reaches 1551 when the exact view shows its last frame
// and runs on past it (RemasterRunEnded) over that frame's period, at whose
// end the program's final refresh ends the run: both views end together.
// A frame whose counter is below the newest one's is the first of the next
// pass of a looping run: T starts again from it, or on the endless clock
// (endless = true) runs on, the next pass's first frame one frame after the
// last one's, so T never restarts (the end of a pass is no end there).
//
//   RemasterClock clock(kVgaRefreshHz);
//   clock.FrameShown(-1499, due);           // from the emulation side
//   const double counter = clock.CounterAt(nextVblank);
#pragma once

#include <algorithm>
#include <cstdint>

#include "remaster/remaster_time.h"

namespace cloudplane {

class RemasterClock {
 public:
  static constexpr double kLead = 2.0;

  explicit RemasterClock(double fps, bool endless = false) : fps_(fps), endless_(endless) {}

  void FrameShown(std::int32_t counter, double dueSeconds) {
    if (counter + passes_ < counter_) {
      if (endless_) {
        passes_ = counter_ + 1 - counter;
      } else {
        passes_ = 0;
        last_ = counter;
      }
    }
    counter_ = counter + passes_;
    due_ = dueSeconds;
    started_ = true;
  }

  bool Started() const { return started_; }
  bool Endless() const { return endless_; }
  // Switched while the run goes on (the page's button): T keeps its place,
  // and the next pass either runs on from it or starts again.
  void SetEndless(bool endless) { endless_ = endless; }

  double CounterAt(double seconds) {
    double counter = counter_;
    if (fps_ > 0) counter += std::clamp((seconds - due_) * fps_, 0.0, kLead);
    last_ = std::max(last_, counter);
    return last_;
  }

 private:
  double fps_;
  bool endless_;
  double passes_ = 0;  // the frames of the passes before this one, endless
  double counter_ = kRemasterFirstCounter;
  double due_ = 0;
  double last_ = kRemasterFirstCounter;
  bool started_ = false;
};

}  // namespace cloudplane
