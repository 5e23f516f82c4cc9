#include "host/capture/png_image.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace cloudplane {
namespace {

// Where libpng's coder writes an RGB picture, and what went wrong: libpng's
// first message, or the file's own line when a write failed.
struct RgbPngSink {
  AtomicFile* file;
  std::string* error;
  char message[256];
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<RgbPngSink*>(png_get_error_ptr(png));
  if (sink->message[0] == 0) std::snprintf(sink->message, sizeof sink->message, "%s", message);
  std::longjmp(png_jmpbuf(png), 1);  // NOLINT(cert-err52-cpp): libpng's only way out of an error
}

void OnPngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Each piece the coder makes goes through the file's own write loop.
void OnPngWrite(png_structp png, png_bytep bytes, png_size_t size) {
  auto* sink = static_cast<RgbPngSink*>(png_get_io_ptr(png));
  if (!sink->file->Write(bytes, size, *sink->error)) {
    sink->message[0] = 1;  // the file's line, in `error`, tells it
    png_error(png, "write failed");
  }
}

void OnPngFlush(png_structp /*png*/) {}

// The rows through libpng's writer, one at a time, so no second copy of a
// large picture is held; false after an error. Only plain data lives in this
// frame, so the long jump out of libpng skips no destructor.
bool WriteRgbRows(RgbPngSink& sink, int width, int height, const std::uint32_t* xrgb, std::size_t strideWords) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, OnPngWrite, OnPngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The fast settings: zlib's default level with every filter makes the
  // dithered pictures 30 % smaller in four times the time.
  png_set_compression_level(png, 1);
  png_set_filter(png, 0, PNG_FILTER_SUB);
  png_write_info(png, info);
  // A little-endian 0x00RRGGBB word is the bytes B, G, R, 0: swap to RGB
  // order and drop the filler byte.
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = xrgb + static_cast<std::size_t>(y) * strideWords;
    png_write_row(png, reinterpret_cast<png_const_bytep>(row));  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WriteIndexedPng(AtomicFile& file, int width, int height, const std::uint8_t* pixels, std::size_t stride,
                     const Palette8& palette, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(palette.size());
  // Coded in memory, into room for the largest PNG the image can make, then
  // written through the file's own write loop.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::vector<std::uint8_t> png(size);
  const bool coded = png_image_write_to_memory(&image, png.data(), &size, 0, pixels, static_cast<png_int_32>(stride),
                                               palette.data()) != 0;
  if (!coded) {
    error = CannotWrite(file.path(), image.message);
    png_image_free(&image);
    file.Abandon();
    return false;
  }
  if (!file.Write(png.data(), size, error)) {
    file.Abandon();
    return false;
  }
  return file.Commit(error);
}

bool WriteRgbPng(AtomicFile& file, int width, int height, const std::uint32_t* xrgb, std::size_t strideWords,
                 std::string& error) {
  error.clear();
  RgbPngSink sink{&file, &error, {}};
  if (!WriteRgbRows(sink, width, height, xrgb, strideWords)) {
    // A failed write has put its line in `error` (or none, for a stop signal).
    if (sink.message[0] != 1) error = CannotWrite(file.path(), sink.message[0] != 0 ? sink.message : "out of memory");
    file.Abandon();
    return false;
  }
  return file.Commit(error);
}

}  // namespace cloudplane
