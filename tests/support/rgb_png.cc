#include "tests/support/rgb_png.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace cloudplane::testing {

bool WriteRgbPng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& xrgb,
                 std::string& error) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_BGRA;  // 0x00RRGGBB words, little-endian: B, G, R, 0
  // The fourth byte is written as alpha; make it opaque in a copy.
  std::vector<std::uint32_t> opaque(xrgb);
  for (std::uint32_t& pixel : opaque) pixel |= 0xFF000000u;
  if (png_image_write_to_stdio(&image, file.get(), 0, opaque.data(), 0, nullptr) == 0) {
    error = image.message;
    return false;
  }
  return true;
}

std::optional<RgbPicture> ReadRgbPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  // The file's own format: 8 bits a channel, colour, no alpha, no palette.
  if (image.format != PNG_FORMAT_RGB) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_BGRA;  // read back into 0xAARRGGBB words
  RgbPicture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  picture.xrgb.resize(static_cast<std::size_t>(image.width) * image.height);
  if (png_image_finish_read(&image, nullptr, picture.xrgb.data(), 0, nullptr) == 0) return std::nullopt;
  for (std::uint32_t& pixel : picture.xrgb) pixel &= 0x00FFFFFFu;
  return picture;
}

}  // namespace cloudplane::testing
