// RecordingRequest: what a recording's writer is opened with, the same for
// every format (format_writers.h): the format's row, the file, the
// picture's size, the rates, the encoder's settings and the view, all from
// the options (RecordingRequestOf). A writer reads what its format uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/capture/recording_rate.h"
#include "host/process/formats.h"
#include "host/process/options.h"
#include "screen/picture_layout.h"

namespace cloudplane {

struct EncoderSettings {
  int quality = -1;  // constant quality (CRF) of the lossy videos; -1: the format's default
  int threads = 1;   // worker threads the writer may use
};

// The pictures of a recording made of pictures: every picture width x height
// 0x00RRGGBB words with rows packed, at a presentation time in ticks of a
// fraction of a second.
struct PictureFormat {
  int width = 0;
  int height = 0;
  // Seconds per tick: tickNumerator / tickDenominator.
  std::int64_t tickNumerator = 1;
  std::int64_t tickDenominator = 1;
};

struct RecordingRequest {
  const RecordingFormat* format = nullptr;
  std::string path;
  // The pictures' size: the bare screen, or presented 4:3 inside.
  int width = 0;
  int height = 0;
  // Emulated refreshes a second, and the pictures a second of a
  // constant-rate recording (none: one picture a frame).
  Rate refreshRate;
  std::optional<Rate> outputRate;
  EncoderSettings settings;
  bool gifAllFrames = false;
  // The view recorded, and for the remastered one its band and map.
  ViewKind view = ViewKind::kClassic;
  RemasterStyle style;  // the remastered view's framing and clock
  Scaling scaling = Scaling::kSmooth;  // the exact view's, to its 4:3 picture
  std::uint32_t seed = 0;

  // The pictures a PictureWriter gets: a tick is one refresh, or one output
  // picture.
  PictureFormat Pictures() const {
    const Rate tick = outputRate ? *outputRate : refreshRate;
    return PictureFormat{width, height, tick.denominator, tick.numerator};
  }
};

// The recording the options ask for, on `threads` threads; its format is
// null when they ask for none.
RecordingRequest RecordingRequestOf(const Options& options, int threads);

}  // namespace cloudplane
