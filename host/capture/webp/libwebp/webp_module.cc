// The WebP module (cloudplane-webp.so): lossless frames by libwebp, the
// animation assembled by libwebpmux. See webp_module.h for the interface.
#include "host/capture/webp/webp_module.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace cloudplane {
namespace {

void Say(char* error, std::size_t size, const char* text) {
  if (size > 0) std::snprintf(error, size, "%s", text);
}

int Encode(const std::uint32_t* argb, std::int32_t width, std::int32_t height, std::int32_t strideWords,
           std::int32_t effort, WebpBytes* out, char* error, std::size_t errorSize) {
  WebPConfig config;
  WebPPicture picture;
  if (WebPConfigInit(&config) == 0 || WebPPictureInit(&picture) == 0) {
    Say(error, errorSize, "libwebp's version does not match");
    return -1;
  }
  config.lossless = 1;
  config.quality = static_cast<float>(effort);
  config.method = effort >= 90 ? 6 : effort >= 50 ? 4 : 2;
  config.exact = 0;  // the colour under a transparent pixel is free
  config.thread_level = 0;
  picture.use_argb = 1;
  picture.width = width;
  picture.height = height;
  if (WebPPictureAlloc(&picture) == 0) {
    Say(error, errorSize, "out of memory");
    return -1;
  }
  for (int y = 0; y < height; ++y) {
    std::memcpy(picture.argb + static_cast<std::ptrdiff_t>(y) * picture.argb_stride,
                argb + static_cast<std::ptrdiff_t>(y) * strideWords,
                sizeof(std::uint32_t) * static_cast<std::size_t>(width));
  }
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

void Release(WebpBytes* frame) {
  auto* writer = static_cast<WebPMemoryWriter*>(frame->owner);
  if (writer != nullptr) {
    WebPMemoryWriterClear(writer);
    delete writer;
  }
  *frame = WebpBytes{};
}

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
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    info.blend_method = frames[i].blend != 0 ? WEBP_MUX_BLEND : WEBP_MUX_NO_BLEND;
    result = WebPMuxPushFrame(mux, &info, 0);
  }
  WebPData assembled;
  WebPDataInit(&assembled);
  if (result == WEBP_MUX_OK) result = WebPMuxAssemble(mux, &assembled);
  WebPMuxDelete(mux);
  if (result != WEBP_MUX_OK) {
    char text[64];
    std::snprintf(text, sizeof text, "cannot assemble the animation (error %d)", static_cast<int>(result));
    Say(error, errorSize, text);
    return -1;
  }
  const int failure = output->write(output->context, assembled.bytes, assembled.size);
  WebPDataClear(&assembled);
  if (failure != 0) {
    Say(error, errorSize, std::strerror(failure));
    return -1;
  }
  return 0;
}

constexpr WebpModuleApi kApi{ModuleHeaderOf<WebpModuleApi>(kWebpModule), Encode, Release, Assemble};

}  // namespace
}  // namespace cloudplane

CLOUDPLANE_MODULE_EXPORT const void* cloudplane_webp_module() { return &cloudplane::kApi; }
