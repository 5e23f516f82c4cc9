// Screenshots: the whole 320x200 screen as an indexed PNG after chosen frames.
//
// A Capture (capture.h). Open() creates every file's temporary before the
// run (so a bad path is known at once); at the refresh that shows frame N
// the screen and the DAC are written to the files asked for N. Finish()
// drops the files whose frame was never shown; after a completed run (a key
// ended it first) that is an error that names them. WriteScreenPng writes
// the screen as it stands into an open file, as the screenshots do, for
// screenshots taken at other moments (the window's F12).
#pragma once

#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/platform/atomic_file.h"
#include "host/process/options.h"
#include "machine/virtual_pc.h"

namespace cloudplane {

bool WriteScreenPng(const VirtualPc& pc, AtomicFile& file, std::string& error);

class Screenshots final : public Capture {
 public:
  bool Open(const std::vector<ScreenshotRequest>& requests, std::string& error);
  void OnFrame(const ShownFrame& frame) override;
  void Finish(bool completed) override;

 private:
  struct Pending {
    std::int32_t frameCounter;
    AtomicFile file;
  };
  std::vector<Pending> pending_;
  int framesShown_ = 0;
  std::int32_t lastFrame_ = 0;
};

}  // namespace cloudplane
