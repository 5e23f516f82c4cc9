#include "host/capture/png_image.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cloudplane {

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

}  // namespace cloudplane
