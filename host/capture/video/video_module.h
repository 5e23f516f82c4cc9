// The video module's interface: FFmpeg's libraries (libavformat, libavcodec,
// libswscale, libavutil) behind a table of C functions (module_table.h), in
// cloudplane-video.so, which only a run that records a video loads. The AVIF
// module (cloudplane-avif.so, libavif) has the same table, under its own
// name (kAvifModule): pictures in, a file out. Nothing
// that allocates crosses it: settings and pictures go in as plain structs
// and pointers, the file comes out through the host's ByteSink, and errors
// are C strings written into the caller's buffer.
//
//   const VideoModuleApi* api = LoadModule<VideoModuleApi>(kVideoModule, error);
//   void* video = api->open(&settings, error, sizeof error);  // nullptr: error says why
//   api->convert(video, slot, pixels, error, sizeof error);    // into the encoder's form
//   api->add(video, slot, tick, error, sizeof error);          // 0: encoded, written
//   api->finish(video, endTick, error, sizeof error);          // flushes, writes the trailer
//   api->close(video);                                         // always
//
// The module holds `slots` converted pictures (2 to kVideoMaxSlots), so
// that pictures can be converted on one thread while others are encoded on
// another: convert and add may run at once on two threads for different
// slots (a slot is converted again only once its add has returned); the
// other calls, and add after add, one at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/capture/pictures/byte_sink.h"
#include "host/process/module_table.h"

namespace cloudplane {

enum class VideoCodec : std::int32_t {
  kH264 = 1,  // libx264, yuv420p; at quality 0 lossless on the RGB pixels (libx264rgb, High 4:4:4 Predictive)
  kAv1 = 2,   // SVT-AV1, yuv420p10le
  kFfv1 = 3,  // FFV1 on the RGB pixels themselves (lossless)
};

enum class VideoContainer : std::int32_t {
  kMp4 = 1,       // the index first (fast start) where the file can be revisited; fragmented where it can't
  kWebm = 2,      // streams into a pipe as well
  kMatroska = 3,  // the same
};

// The pictures' words (PictureBits, recording_request.h).
enum class VideoInput : std::int32_t {
  kXrgb8 = 0,   // 0x00RRGGBB
  kXrgb10 = 1,  // 0b00, then R, G and B in 10 bits each
};

struct VideoSettings {
  VideoCodec codec = VideoCodec::kH264;
  VideoContainer container = VideoContainer::kMp4;
  VideoInput input = VideoInput::kXrgb8;
  std::int32_t width = 0;  // even for H.264 and AV1
  std::int32_t height = 0;
  std::int64_t tickNumerator = 1;  // seconds per tick, the time base
  std::int64_t tickDenominator = 1;
  std::int32_t quality = -1;  // CRF; -1: the codec's default here (H.264 18, AV1 30)
  std::int32_t threads = 1;
  std::int32_t slots = 2;  // converted pictures held at once
  // Whether the output can be revisited (a file) or only appended to (a
  // pipe, a FIFO): a .mp4 then is fragmented, the others leave out what
  // they would go back for.
  std::int32_t seekable = 1;
  // The most pictures the recording can have: a .mp4 reserves its index's
  // room at the start of the file by it.
  std::int64_t maxPictures = 0;
  // About how many bytes the encoder's pictures in flight may take: it
  // holds fewer of them ahead (and codes large ones in slices) to keep to it.
  std::int64_t memoryBudget = 0;
  ByteSink output;
};

inline constexpr int kVideoMaxSlots = 8;

struct VideoModuleApi {
  ModuleHeader header;
  void* (*open)(const VideoSettings* settings, char* error, std::size_t errorSize) = nullptr;
  // One picture, width x height 0x00RRGGBB words, into slot 0 to slots - 1.
  int (*convert)(void* video, std::int32_t slot, const std::uint32_t* xrgb, char* error,
                 std::size_t errorSize) = nullptr;
  // The picture converted into `slot`, shown from `tick` on.
  int (*add)(void* video, std::int32_t slot, std::int64_t tick, char* error, std::size_t errorSize) = nullptr;
  int (*finish)(void* video, std::int64_t endTick, char* error, std::size_t errorSize) = nullptr;
  void (*close)(void* video) = nullptr;
};

inline constexpr ModuleName kVideoModule{"video", 4};
// The AVIF module: `codec` and `container` are not read; `quality` is
// libavif's quantizer, 0 lossless.
inline constexpr ModuleName kAvifModule{"avif", 1};

}  // namespace cloudplane
