// PictureWriter: a recording made of pictures (.webp and the videos), for
// any view that draws them: the classic view's presented screens
// (PictureRecorder, picture_recorder.h) or the remastered view's own
// renderings.
//
// Open one with OpenPictureWriter for a format, a file and a PictureFormat:
// every picture has the format's size, 0x00RRGGBB words with rows packed
// (width words a row), and a presentation time in ticks of the format's
// time base, a fraction of a second: one emulated refresh (359,200 /
// 25,175,000 s at the VGA's rate, tick = the frame's index), or 1 / N s for
// a constant N pictures a second (tick = the picture's index). Then:
//
//   writer->Add(pixels, tick);   // ticks grow; the picture is copied
//   ...
//   writer->Commit(endTick, error);  // the last picture lasts to endTick
//   // or writer->Abandon() for a run that did not complete: no file
//
// Add() returns false once the writer has failed (a full disk, an encoder
// error), or when a stop signal ended its wait for the encoder (the run
// ends for the signal then, with no line); Commit() then fails with the one
// line that says why, which
// Error() also holds once Commit() or Abandon() has returned (a writer's
// threads may still be at work before). A picture is shown from its tick
// until the next one's, so a writer for a constant-rate format expects one
// picture per tick. Nothing of the file exists under its name until
// Commit() succeeds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/process/options.h"

namespace cloudplane {

struct PictureFormat {
  int width = 0;
  int height = 0;
  // Seconds per tick: tickNumerator / tickDenominator.
  std::int64_t tickNumerator = 1;
  std::int64_t tickDenominator = 1;
};

struct EncoderSettings {
  int quality = -1;  // constant quality (CRF) of the lossy videos; -1: the format's default
  int threads = 1;   // worker threads the writer may use
};

class PictureWriter {
 public:
  virtual ~PictureWriter() = default;
  virtual bool Add(const std::uint32_t* xrgb, std::int64_t tick) = 0;
  virtual bool Commit(std::int64_t endTick, std::string& error) = 0;
  virtual void Abandon() = 0;
  virtual const std::string& Error() const = 0;
};

// A writer for .webp, .mp4, .webm or .mkv, its file open; nullptr with a
// one-line reason in `error` (the file can't be created, the module or a
// library behind it is missing).
std::unique_ptr<PictureWriter> OpenPictureWriter(RecordFormat format, const std::string& path,
                                                 const PictureFormat& picture, const EncoderSettings& settings,
                                                 std::string& error);

// A recording of pictures at the run's end: abandoned when the run did not
// complete or showed no frame, else committed with its last picture lasting
// to `endTick`. Returns the line to report, empty for none (also when a stop
// signal cut a write short: the run ends for that).
std::string FinishPictures(PictureWriter& writer, const std::string& path, bool completed, int framesShown,
                           std::int64_t endTick);

}  // namespace cloudplane
