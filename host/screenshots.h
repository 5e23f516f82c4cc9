// Screenshots: the whole 320x200 screen as an indexed PNG after chosen frames.
//
// Open() creates every file's temporary before the run (so a bad path is
// known at once); at the refresh that shows frame N the screen and the DAC
// are written to the files asked for N. Finish() after the run drops the
// files whose frame was never shown (a key ended the run first). Failed()
// tells whether any file went unwritten, with the first reason.
#pragma once

#include <string>
#include <vector>

#include "host/atomic_file.h"
#include "host/frame_tracker.h"
#include "host/options.h"
#include "machine/virtual_pc.h"

namespace cloudplane {

class Screenshots final : public PcObserver {
 public:
  bool Open(const std::vector<ScreenshotRequest>& requests, std::string& error);
  void OnRefresh(const VirtualPc& pc, bool videoWritten) override;
  // Removes the temporaries still open and, if there were any, makes
  // Failed() true with one line naming them.
  void Finish();
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  struct Pending {
    std::int32_t frameCounter;
    AtomicFile file;
  };
  std::vector<Pending> pending_;
  FrameTracker tracker_;
  std::string error_;
};

}  // namespace cloudplane
