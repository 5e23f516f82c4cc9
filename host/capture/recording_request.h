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
  std::string codec;  // one of the format's codecs (formats.h); empty: its default
};

// How a picture's words hold its colours: 0x00RRGGBB, or 10 bits a channel,
// 0b00RRRRRRRRRRGGGGGGGGGGBBBBBBBBBB (the remastered view's own pictures,
// for a writer of 10-bit pictures).
enum class PictureBits : std::uint8_t { kXrgb8, kXrgb10 };

// The pictures of a recording made of pictures: every picture width x height
// 0x00RRGGBB words with rows packed, at a presentation time in ticks of a
// fraction of a second.
struct PictureFormat {
  int width = 0;
  int height = 0;
  // Seconds per tick: tickNumerator / tickDenominator.
  std::int64_t tickNumerator = 1;
  std::int64_t tickDenominator = 1;
  PictureBits bits = PictureBits::kXrgb8;
  // The most pictures the run can give (a flight's frames at the rates): a
  // writer may reserve room by it.
  std::int64_t maxPictures = 0;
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
  // picture; 10 bits a channel where the remastered view draws them for a
  // codec that keeps them.
  PictureFormat Pictures() const;
  // The format's codec the request names (its default when none).
  const FormatCodec& Codec() const { return *format->CodecNamed(settings.codec); }
};

// The recording the options ask for, on `threads` threads; its format is
// null when they ask for none.
RecordingRequest RecordingRequestOf(const Options& options, int threads);

}  // namespace cloudplane
