// The video module's interface: FFmpeg's libraries (libavformat, libavcodec,
// libswscale, libavutil) behind a few C-style calls, in
// cloudplane-video.so, which only a run that records a video loads
// (LoadModuleEntry). Nothing that allocates crosses it: settings and
// pictures go in as plain structs and pointers, the file comes out through
// the host's ByteSink, and errors are C strings written into the caller's
// buffer. The entry's name carries the interface's version.
//
//   const VideoModuleApi* api = entry();
//   void* video = api->open(&settings, error, sizeof error);  // nullptr: error says why
//   api->add(video, pixels, tick, error, sizeof error);        // 0: written
//   api->finish(video, endTick, error, sizeof error);          // flushes, writes the trailer
//   api->close(video);                                         // always
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/capture/pictures/byte_sink.h"

namespace cloudplane {

enum class VideoCodec : std::int32_t {
  kH264 = 1,  // libx264, yuv420p, in MP4
  kAv1 = 2,   // SVT-AV1, yuv420p, in WebM
  kFfv1 = 3,  // FFV1 on the RGB pixels themselves (lossless), in Matroska
};

struct VideoSettings {
  VideoCodec codec = VideoCodec::kH264;
  std::int32_t width = 0;  // even for H.264 and AV1
  std::int32_t height = 0;
  std::int64_t tickNumerator = 1;  // seconds per tick, the time base
  std::int64_t tickDenominator = 1;
  std::int32_t quality = -1;  // CRF; -1: the codec's default here (H.264 18, AV1 30)
  std::int32_t threads = 1;
  ByteSink output;
};

struct VideoModuleApi {
  void* (*open)(const VideoSettings* settings, char* error, std::size_t errorSize);
  // One picture, width x height 0x00RRGGBB words, shown from `tick` on.
  int (*add)(void* video, const std::uint32_t* xrgb, std::int64_t tick, char* error, std::size_t errorSize);
  int (*finish)(void* video, std::int64_t endTick, char* error, std::size_t errorSize);
  void (*close)(void* video);
};

using VideoModuleEntry = const VideoModuleApi* (*)();
inline constexpr char kVideoModuleEntry[] = "cloudplane_video_api_v1";
inline constexpr char kVideoModule[] = "cloudplane-video.so";

}  // namespace cloudplane
