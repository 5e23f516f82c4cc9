// The WebP module (cloudplane-webp.so): lossless frames by libwebp, the
// animation assembled by libwebpmux, or written chunk by chunk here as
// libwebpmux would. See webp_module.h for the interface.
#include "host/capture/webp/webp_module.h"

#include <webp/decode.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace cloudplane {
namespace {

// Cuts a text too long for the buffer and still ends it with a null; a buffer of size 0 is left
// untouched.
void Say(char* error, std::size_t size, const char* text) {
  if (size > 0) std::snprintf(error, size, "%s", text);
}

// Gives back 0 with the coded bytes in `out`, which the caller must hand to Release(), or -1 with
// `out` untouched and a reason in `error`. It keeps no state between calls, so several threads can
// encode at once.
int Encode(const std::uint32_t* argb, std::int32_t width, std::int32_t height, std::int32_t strideWords,
           std::int32_t effort, WebpBytes* out, char* error, std::size_t errorSize) {
  WebPConfig config;
  WebPPicture picture;
  // Both initialisers return 0 when the library's ABI differs from that of the headers this was
  // built with.
  if (WebPConfigInit(&config) == 0 || WebPPictureInit(&picture) == 0) {
    Say(error, errorSize, "libwebp's version does not match");
    return -1;
  }
  config.lossless = 1;
  // In lossless mode quality sets how much work goes into compression, not how the picture looks.
  config.quality = static_cast<float>(effort);
  // An effort of 75 gives method 4, 90 gives 6 and 49 gives 2.
  config.method = effort >= 90 ? 6 : effort >= 50 ? 4 : 2;
  config.exact = 0;  // the colour under a transparent pixel is free
  config.thread_level = 0;
  // Must be set before WebPPictureAlloc(), which then allocates the ARGB plane filled below
  // instead of YUV planes.
  picture.use_argb = 1;
  picture.width = width;
  picture.height = height;
  if (WebPPictureAlloc(&picture) == 0) {
    Say(error, errorSize, "out of memory");
    return -1;
  }
  // Copied row by row, as libwebp's stride and the caller's can both differ from the width.
  for (int y = 0; y < height; ++y) {
    std::memcpy(picture.argb + static_cast<std::ptrdiff_t>(y) * picture.argb_stride,
                argb + static_cast<std::ptrdiff_t>(y) * strideWords,
                sizeof(std::uint32_t) * static_cast<std::size_t>(width));
  }
  // On the heap because it owns the coded bytes after this call returns; nothrow turns a failed
  // allocation into an error code rather than an exception across the C interface.
  auto* writer = new (std::nothrow) WebPMemoryWriter;
  if (writer == nullptr) {
    WebPPictureFree(&picture);
    Say(error, errorSize, "out of memory");
    return -1;
  }
  WebPMemoryWriterInit(writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = writer;
  const int encoded = WebPEncode(&config, &picture);
  const WebPEncodingError code = picture.error_code;
  WebPPictureFree(&picture);
  if (encoded == 0) {
    WebPMemoryWriterClear(writer);
    delete writer;
    char text[64];
    std::snprintf(text, sizeof text, "the WebP encoder failed (error %d)", static_cast<int>(code));
    Say(error, errorSize, text);
    return -1;
  }
  out->bytes = writer->mem;
  out->size = writer->size;
  out->owner = writer;
  return 0;
}

// Resetting the struct makes a second release of the same frame do nothing, as its owner is then
// null.
void Release(WebpBytes* frame) {
  auto* writer = static_cast<WebPMemoryWriter*>(frame->owner);
  if (writer != nullptr) {
    WebPMemoryWriterClear(writer);
    delete writer;
  }
  *frame = WebpBytes{};
}

// Each step runs only while `result` is still WEBP_MUX_OK, so the first error is the one reported.
int Assemble(std::int32_t canvasWidth, std::int32_t canvasHeight, const WebpFrame* frames, std::int32_t count,
             const ByteSink* output, char* error, std::size_t errorSize) {
  WebPMux* mux = WebPMuxNew();
  if (mux == nullptr) {
    Say(error, errorSize, "out of memory");
    return -1;
  }
  WebPMuxError result = WebPMuxSetCanvasSize(mux, canvasWidth, canvasHeight);
  WebPMuxAnimParams animation{};
  animation.bgcolor = 0xFF000000u;  // opaque black
  animation.loop_count = 0;         // forever
  if (result == WEBP_MUX_OK) result = WebPMuxSetAnimationParams(mux, &animation);
  for (std::int32_t i = 0; i < count && result == WEBP_MUX_OK; ++i) {
    WebPMuxFrameInfo info{};
    info.bitstream.bytes = frames[i].bytes;
    info.bitstream.size = frames[i].size;
    info.x_offset = frames[i].x;
    info.y_offset = frames[i].y;
    info.duration = frames[i].durationMs;
    info.id = WEBP_CHUNK_ANMF;
    // Each frame stays on the canvas after it is shown, which lets the next one cover only the
    // part that changed.
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    info.blend_method = frames[i].blend != 0 ? WEBP_MUX_BLEND : WEBP_MUX_NO_BLEND;
    // The last argument, 0, makes the mux refer to the caller's bytes without copying them, so
    // they must stay valid until WebPMuxAssemble() is done.
    result = WebPMuxPushFrame(mux, &info, 0);
  }
  WebPData assembled;
  WebPDataInit(&assembled);
  if (result == WEBP_MUX_OK) result = WebPMuxAssemble(mux, &assembled);
  // The assembled data is a buffer of its own, so the mux can go before it is written out.
  WebPMuxDelete(mux);
  if (result != WEBP_MUX_OK) {
    char text[64];
    std::snprintf(text, sizeof text, "cannot assemble the animation (error %d)", static_cast<int>(result));
    Say(error, errorSize, text);
    return -1;
  }
  // A result other than 0 is an errno value, put into words by strerror below.
  const int failure = output->write(output->context, assembled.bytes, assembled.size);
  WebPDataClear(&assembled);
  if (failure != 0) {
    Say(error, errorSize, std::strerror(failure));
    return -1;
  }
  return 0;
}

// The container of an animation written a chunk at a time, as libwebpmux
// writes it whole: RIFF, VP8X (animation, alpha), ANIM, then an ANMF chunk
// a frame holding the frame's image chunks.
void PutLittle(std::uint8_t* at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

int Put(const ByteSink* output, const std::uint8_t* bytes, std::size_t size, char* error, std::size_t errorSize) {
  const int failure = output->write(output->context, bytes, size);
  if (failure != 0) Say(error, errorSize, std::strerror(failure));
  return failure == 0 ? 0 : -1;
}

int Begin(std::int32_t canvasWidth, std::int32_t canvasHeight, const ByteSink* output, char* error,
          std::size_t errorSize) {
  std::uint8_t header[12 + 18 + 14] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P',
                                       'V', 'P', '8', 'X', 10, 0, 0, 0};
  header[20] = 0x10 | 0x02;  // alpha (the frames drawn over the canvas have some), animation
  PutLittle(header + 24, static_cast<std::uint32_t>(canvasWidth - 1), 3);
  PutLittle(header + 27, static_cast<std::uint32_t>(canvasHeight - 1), 3);
  std::uint8_t* anim = header + 30;
  std::memcpy(anim, "ANIM", 4);
  PutLittle(anim + 4, 6, 4);
  PutLittle(anim + 8, 0xFF000000u, 4);  // opaque black, stored blue, green, red, alpha
  PutLittle(anim + 12, 0, 2);           // forever
  return Put(output, header, sizeof header, error, errorSize);
}

int WriteFrame(const WebpFrame* frame, const ByteSink* output, char* error, std::size_t errorSize) {
  // The image's chunks: after the RIFF header, and after VP8X when the
  // encoder wrote the extended form.
  std::size_t at = 12;
  if (frame->size >= at + 8 && std::memcmp(frame->bytes + at, "VP8X", 4) == 0) at += 8 + 10;
  if (frame->size < at + 8) {
    Say(error, errorSize, "the WebP encoder gave no image");
    return -1;
  }
  const std::size_t image = frame->size - at;
  std::uint8_t anmf[8 + 16];
  std::memcpy(anmf, "ANMF", 4);
  PutLittle(anmf + 4, static_cast<std::uint32_t>(16 + image), 4);
  PutLittle(anmf + 8, static_cast<std::uint32_t>(frame->x / 2), 3);
  PutLittle(anmf + 11, static_cast<std::uint32_t>(frame->y / 2), 3);
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(frame->bytes, frame->size, &features) != VP8_STATUS_OK) {
    Say(error, errorSize, "the WebP encoder gave an image that does not decode");
    return -1;
  }
  width = static_cast<std::uint32_t>(features.width);
  height = static_cast<std::uint32_t>(features.height);
  PutLittle(anmf + 14, width - 1, 3);
  PutLittle(anmf + 17, height - 1, 3);
  PutLittle(anmf + 20, static_cast<std::uint32_t>(frame->durationMs), 3);
  anmf[23] = frame->blend != 0 ? 0 : 0x02;  // bit 1: do not blend; disposal none
  if (Put(output, anmf, sizeof anmf, error, errorSize) != 0) return -1;
  // The image's chunks are padded to even sizes already.
  return Put(output, frame->bytes + at, image, error, errorSize);
}

int End(const ByteSink* output, char* error, std::size_t errorSize) {
  const std::int64_t size = output->seek(output->context, 0, SEEK_END);
  if (size < 0 || output->seek(output->context, 4, SEEK_SET) != 4) {
    Say(error, errorSize, std::strerror(size < 0 ? static_cast<int>(-size) : ESPIPE));
    return -1;
  }
  std::uint8_t riff[4];
  PutLittle(riff, static_cast<std::uint32_t>(size - 8), 4);
  if (Put(output, riff, sizeof riff, error, errorSize) != 0) return -1;
  return output->seek(output->context, 0, SEEK_END) == size ? 0 : -1;
}

constexpr WebpModuleApi kApi{ModuleHeaderOf<WebpModuleApi>(kWebpModule), Encode, Release, Assemble, Begin, WriteFrame,
                             End};

}  // namespace
}  // namespace cloudplane

CLOUDPLANE_MODULE_EXPORT const void* cloudplane_webp_module() { return &cloudplane::kApi; }
