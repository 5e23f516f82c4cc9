#include "host/capture/png_image.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace cloudplane {
namespace {

// libpng's first error message, kept for the error line.
struct PngProblem {
  char message[256];
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* problem = static_cast<PngProblem*>(png_get_error_ptr(png));
  std::snprintf(problem->message, sizeof problem->message, "%s", message);
  std::longjmp(png_jmpbuf(png), 1);  // NOLINT(cert-err52-cpp): libpng's only way out of an error
}

void OnPngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// The rows through libpng's writer; false after an error. Only plain data
// lives in this frame, so the long jump out of libpng skips no destructor.
bool WriteRgbRows(std::FILE* stream, int width, int height, const std::uint32_t* xrgb, std::size_t strideWords,
                  PngProblem& problem) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &problem, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, stream);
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
  const bool written =
      png_image_write_to_stdio(&image, file.stream(), 0, pixels, static_cast<png_int_32>(stride), palette.data()) != 0;
  if (!written) {
    // A failed write says more through errno than through libpng's message.
    const int writeErrno = errno;
    const bool streamFailed = std::ferror(file.stream()) != 0;
    error = CannotWrite(file.path(), streamFailed ? std::strerror(writeErrno) : image.message);
    png_image_free(&image);
    file.Abandon();
    return false;
  }
  return file.Commit(error);
}

bool WriteRgbPng(AtomicFile& file, int width, int height, const std::uint32_t* xrgb, std::size_t strideWords,
                 std::string& error) {
  PngProblem problem{};
  errno = 0;
  const bool written = WriteRgbRows(file.stream(), width, height, xrgb, strideWords, problem);
  if (!written || std::ferror(file.stream()) != 0) {
    const int writeErrno = errno;
    const bool streamFailed = std::ferror(file.stream()) != 0;
    error = CannotWrite(file.path(), streamFailed && writeErrno != 0 ? std::strerror(writeErrno)
                                     : problem.message[0] != 0       ? problem.message
                                                                     : "the PNG coder failed");
    file.Abandon();
    return false;
  }
  return file.Commit(error);
}

}  // namespace cloudplane
