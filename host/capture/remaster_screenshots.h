// RemasterScreenshots: the remastered view at chosen moments of the run, as
// RGB PNG files.
//
// A Capture (capture.h). Open() starts the threads and creates every file's
// temporary before the run; it fails with "cannot start threads: ..." and
// leaves nothing when the system refuses a thread. At the first frame shown it builds the scene from the map's seed and
// the DAC (the program has built its map and loaded the DAC by then); at the refresh that shows frame
// ceil(T) it renders the picture at the frame counter T, in the view given
// (its size and framing), on `threads` threads, and writes it; on the
// endless clock every picture is written at the first frame, since the
// endless view depends on the moment alone (a moment far out, T = 1e9, needs
// no run that long). Finish() drops the files whose moment the run never reached; after a
// completed run (a key ended it first) that is an error that names them.
// PictureTimes() holds the render time of each picture written.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/platform/atomic_file.h"
#include "host/process/options.h"
#include "remaster/remaster_scene.h"
#include "remaster/remaster_workers.h"
#include "remaster/render_remaster.h"

namespace cloudplane {

class RemasterScreenshots final : public Capture {
 public:
  bool Open(const std::vector<ScreenshotRequest>& requests, const RemasterView& view, std::uint32_t seed, int threads,
            std::string& error);
  void OnFrame(const ShownFrame& frame) override;
  void Finish(bool completed) override;
  const RenderTimes* PictureTimes() const override { return &times_; }

 private:
  struct Pending {
    ScreenshotRequest request;
    AtomicFile file;
  };
  void Write(Pending& pending);

  std::vector<Pending> pending_;
  RemasterView view_{};
  std::uint32_t seed_ = 0;
  int framesShown_ = 0;
  std::int32_t lastFrame_ = 0;
  std::optional<RemasterScene> scene_;
  std::unique_ptr<RemasterWorkers> workers_;
  std::vector<std::uint32_t> picture_;
  RenderTimes times_;
};

}  // namespace cloudplane
