// The WebP module's interface: libwebp and libwebpmux behind a table of C
// functions (module_table.h), in cloudplane-webp.so, which only a run that
// records a .webp loads; on Windows, where libwebp is static, the module is
// linked into the executable. Frames are encoded one by one, on any thread
// and in any order (encode is reentrant), then assembled into the animation
// in order; each call's result depends only on its arguments.
//
//   const WebpModuleApi* api = LoadModule<WebpModuleApi>(kWebpModule, error);
//   WebpBytes frame{};
//   api->encode(pixels, width, height, strideWords, effort, &frame, error, sizeof error);
//   ... frames[i] = {frame.bytes, frame.size, x, y, durationMs, blend};
//   api->assemble(canvasWidth, canvasHeight, frames, count, sink, error, sizeof error);
//   api->release(&frame);  // each encoded frame, after assembly
//
// or, into a file that can be revisited, frame by frame as they are coded,
// so that none is held longer than it takes to write it:
//
//   api->begin(canvasWidth, canvasHeight, sink, error, sizeof error);
//   api->write_frame(&frames[i], sink, error, sizeof error);  // in order, two or more
//   api->end(sink, error, sizeof error);                       // the RIFF size, at the start
//
// Nothing that allocates crosses: the encoded bytes stay the module's until
// release(), errors are C strings in the caller's buffer, and the file goes
// out through the host's ByteSink.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/capture/pictures/byte_sink.h"
#include "host/process/module_table.h"

namespace cloudplane {

// One encoded frame: a lossless WebP image, owned by the module.
struct WebpBytes {
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  void* owner = nullptr;
};

struct WebpFrame {
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  std::int32_t x = 0;  // even
  std::int32_t y = 0;  // even
  std::int32_t durationMs = 0;
  std::int32_t blend = 0;  // 1: drawn over the canvas (transparent pixels keep it); 0: replaces its rectangle
};

struct WebpModuleApi {
  ModuleHeader header;
  // Encodes width x height pixels 0xAARRGGBB (alpha 0: transparent, 255:
  // opaque), rows strideWords apart, losslessly; `effort` 0-100 (more is
  // smaller and slower). 0 on success.
  int (*encode)(const std::uint32_t* argb, std::int32_t width, std::int32_t height, std::int32_t strideWords,
                std::int32_t effort, WebpBytes* out, char* error, std::size_t errorSize) = nullptr;
  void (*release)(WebpBytes* frame) = nullptr;
  // The animation on a black canvas, looping forever, written to `output`.
  int (*assemble)(std::int32_t canvasWidth, std::int32_t canvasHeight, const WebpFrame* frames, std::int32_t count,
                  const ByteSink* output, char* error, std::size_t errorSize) = nullptr;
  // The same animation written a frame at a time: its header, each frame,
  // then its end, which goes back to the start for the RIFF size.
  int (*begin)(std::int32_t canvasWidth, std::int32_t canvasHeight, const ByteSink* output, char* error,
               std::size_t errorSize) = nullptr;
  int (*write_frame)(const WebpFrame* frame, const ByteSink* output, char* error, std::size_t errorSize) = nullptr;
  int (*end)(const ByteSink* output, char* error, std::size_t errorSize) = nullptr;
};

inline constexpr ModuleName kWebpModule{"webp", 3};

}  // namespace cloudplane
