// RemasterRecorder: the remastered view recorded as pictures (.webp and the
// videos), each rendered at its own moment of the run.
//
// Time runs as for the exact view's PictureRecorder (picture_recorder.h): at
// the emulated refresh rate, frame k shown from k / rate seconds on. Without
// an output rate picture k is the remastered view at frame k's own counter
// (one a refresh, at tick k); with `outputRate` picture n is the view at
// n / outputRate seconds into the run, the frame counter
// -1499 + n x rate / outputRate, for as long as the run shows frames (within
// the last frame's period, after 1551, the picture stays at 1551, where the
// run ends). Each picture is rendered on `threads` threads in `view` (its
// size, widescreen or not) at the refresh that shows the frame its moment
// falls in, from the scene of the map's `seed` and the DAC, built at the
// first frame; the threads start in Open(), before the file, which fails
// with "cannot start threads: ..." and leaves nothing when the system
// refuses one. A Capture and a Recorder: Finish(true) commits the file;
// PictureTimes() holds the pictures' render times, for --stats.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/capture/pictures/picture_writer.h"
#include "host/capture/recorder.h"
#include "host/capture/recording_rate.h"
#include "host/process/formats.h"
#include "remaster/remaster_scene.h"
#include "remaster/remaster_workers.h"
#include "remaster/render_remaster.h"
#include "screen/render_times.h"

namespace cloudplane {

class RemasterRecorder final : public Recorder {
 public:
  RemasterRecorder(const RemasterView& view, std::uint32_t seed, int threads, Rate refreshRate,
                   std::optional<Rate> outputRate);
  bool Open(RecordFormat format, const std::string& path, const EncoderSettings& settings, std::string& error);
  void OnFrame(const ShownFrame& frame) override;
  int FramesWritten() const override { return framesShown_; }
  void Finish(bool completed) override;
  const RenderTimes* PictureTimes() const override { return &times_; }

 private:
  void Add(double counter, std::int64_t tick);

  RemasterView view_;
  std::uint32_t seed_;
  int threads_;
  Rate refreshRate_;
  std::optional<Rate> outputRate_;
  std::unique_ptr<PictureWriter> writer_;
  std::string path_;
  int framesShown_ = 0;
  std::optional<RemasterScene> scene_;
  std::unique_ptr<RemasterWorkers> workers_;
  std::vector<std::uint32_t> picture_;
  std::int64_t pictures_ = 0;  // handed to the writer so far
  bool writerFailed_ = false;  // a picture was refused: the rest are not made
  RenderTimes times_;
};

}  // namespace cloudplane
