#include "host/capture/png_image.h"

#include <png.h>

#include <cstring>
#include <vector>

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

}  // namespace cloudplane
