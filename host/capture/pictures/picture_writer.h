// PictureWriter: the writer of a format made of pictures (.webp and the
// videos; the formats' table, format_writers.h, opens one for the format's
// row), fed by whichever view draws them: the classic view's presented
// screens (PictureRecorder, picture_recorder.h) or the remastered view's own
// renderings (RemasterRecorder).
//
// Every picture has the request's PictureFormat (recording_request.h): its
// size, 0x00RRGGBB words with rows packed (width words a row), and a
// presentation time in ticks of the format's time base: one emulated
// refresh (359,200 / 25,175,000 s at the VGA's rate, tick = the frame's
// index), or 1 / N s for a constant N pictures a second (tick = the
// picture's index). Then, as a Capture is finished (capture.h):
//
//   writer->Add(pixels, tick);           // ticks grow; the picture is copied
//   ...
//   writer->Finish(completed, endTick);  // committed, the last picture lasting to endTick; or no file
//   writer->Error();                     // the first problem, one line; empty when there was none
//
// Add() returns false once the writer has failed (a full disk, an encoder
// error), or when a stop signal ended its wait for the encoder (the run
// ends for the signal then, and no line is told). A picture is shown from
// its tick until the next one's, so a writer for a constant-rate format
// expects one picture per tick. Nothing of the file exists under its name
// until Finish(true, ...) has committed it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "host/capture/recording_request.h"

namespace cloudplane {

class PictureWriter {
 public:
  virtual ~PictureWriter() = default;
  virtual bool Add(const std::uint32_t* xrgb, std::int64_t tick) = 0;
  void Finish(bool completed, std::int64_t endTick) {
    if (completed) {
      Commit(endTick);
    } else {
      Abandon();
    }
  }
  const std::string& Error() const { return error_; }

 protected:
  // The file completed and committed, or Fail() with the line that says why
  // not (none when a stop signal cut a write short) and no file.
  virtual void Commit(std::int64_t endTick) = 0;
  // No file, and no line.
  virtual void Abandon() = 0;
  // Keeps the first problem only: later ones are its consequences.
  void Fail(std::string line) {
    if (error_.empty()) error_ = std::move(line);
  }

 private:
  std::string error_;
};

// A recording of pictures at the run's end: dropped when the run did not
// complete, an error when it showed no frame, else committed with its last
// picture lasting to `endTick`. Returns the line to report, empty for none.
std::string FinishPictures(PictureWriter& writer, const std::string& path, bool completed, int framesShown,
                           std::int64_t endTick);

}  // namespace cloudplane
