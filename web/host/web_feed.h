// WebFeed: the browser host's observer of the emulated PC.
//
// At each refresh in mode 13h it waits, with the desktop host's pacer on the
// animation-frame clock, until the refresh is due; a newly drawn screen then
// goes through the DAC onto the page's canvas and is copied into `shown`
// (whose CRC the page computes only when asked), and the FrameCounter and
// the frames shown go into the page's state; the page's remastered view
// (web_remaster.h) is told the DAC and each frame. In text mode the page shows
// the text screen's lines, and after console text the browser paints them
// before the program goes on. Every refresh queues the keys the page took.
// After NextPass() (a looping run starting its flight again) the text mode
// between passes isn't shown: the picture stays on the last frame.
#pragma once

#include <string_view>
#include <vector>

#include "machine/virtual_pc.h"
#include "screen/frame_tracker.h"
#include "web/host/web_clock.h"

namespace cloudplane {

class WebFeed final : public PcObserver {
 public:
  // `fps`: the emulated refresh rate, 70.086 Hz unless the page asks for another.
  WebFeed(VirtualPc& pc, VideoMemory& shown, double fps);

  void OnRefresh(const VirtualPc& pc, bool videoWritten) override;
  void OnConsole(std::string_view text) override;

  // Puts the text screen's non-blank lines on the page.
  void ShowTextScreen() const;
  void NextPass() { repeating_ = true; }

 private:
  void ShowNewScreen();
  void QueuePageKeys();

  VirtualPc& pc_;
  WebClock clock_;
  WebPacer pacer_;
  FrameTracker tracker_;
  VideoMemory& shown_;
  std::vector<std::uint32_t> rgba_;
  bool repeating_ = false;
};

}  // namespace cloudplane
