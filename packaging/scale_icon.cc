// scale_icon: the build's tool for the smaller icons. It reads the cloud map
// tile that `cloudplane --export-map` writes and writes it at SIZE x SIZE
// pixels as an RGB PNG, each pixel the average of the tile's pixels under it
// (by the area each covers), taken in linear light:
//
//   scale_icon TILE.png SIZE OUT.png
//
// SIZE is 1 to the tile's own size. Exit 0 when the file is written, 1 when
// the tile can't be read or the file written, 2 for bad arguments.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr int kChannels = 3;

double ToLinear(std::uint8_t value) {
  const double v = value / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

std::uint8_t ToSrgb(double linear) {
  const double v = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// The share of source pixel s (of `from`) that falls in target pixel t (of
// `to`), measured in target pixels: the overlap of [s, s+1) * to / from and
// [t, t+1).
double Overlap(int s, int t, int from, int to) {
  const double begin = std::max(static_cast<double>(s) * to / from, static_cast<double>(t));
  const double end = std::min(static_cast<double>(s + 1) * to / from, static_cast<double>(t + 1));
  return std::max(0.0, end - begin);
}

// Box filter over the area each target pixel covers, both ways at once.
std::vector<std::uint8_t> Scale(const std::vector<std::uint8_t>& pixels, int side, int size) {
  std::vector<double> linear(pixels.size());
  std::transform(pixels.begin(), pixels.end(), linear.begin(), ToLinear);
  std::vector<std::uint8_t> scaled(static_cast<std::size_t>(size) * size * kChannels);
  for (int ty = 0; ty < size; ++ty) {
    for (int tx = 0; tx < size; ++tx) {
      double sum[kChannels] = {};
      double weights = 0;
      // The source pixels that can touch target pixel (tx, ty).
      for (int sy = ty * side / size; sy < std::min(side, (ty + 1) * side / size + 1); ++sy) {
        const double wy = Overlap(sy, ty, side, size);
        for (int sx = tx * side / size; sx < std::min(side, (tx + 1) * side / size + 1); ++sx) {
          const double w = wy * Overlap(sx, tx, side, size);
          const std::size_t at = (static_cast<std::size_t>(sy) * side + sx) * kChannels;
          for (int c = 0; c < kChannels; ++c) sum[c] += w * linear[at + c];
          weights += w;
        }
      }
      const std::size_t out = (static_cast<std::size_t>(ty) * size + tx) * kChannels;
      for (int c = 0; c < kChannels; ++c) scaled[out + c] = ToSrgb(sum[c] / weights);
    }
  }
  return scaled;
}

int Fail(const std::string& what, int code) {
  std::fprintf(stderr, "scale_icon: %s\n", what.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<char*> arguments(argv, static_cast<std::size_t>(argc));
  if (arguments.size() != 4) return Fail("usage: scale_icon TILE.png SIZE OUT.png", 2);
  const char* tilePath = arguments[1];
  const char* outPath = arguments[3];

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, tilePath) == 0) {
    return Fail(std::string("cannot read ") + tilePath + ": " + image.message, 1);
  }
  image.format = PNG_FORMAT_RGB;
  const int side = static_cast<int>(image.width);
  if (image.height != image.width) {
    png_image_free(&image);
    return Fail(std::string(tilePath) + " is not square", 1);
  }
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    return Fail(std::string("cannot read ") + tilePath + ": " + image.message, 1);
  }

  char* end = nullptr;
  const long size = std::strtol(arguments[2], &end, 10);
  if (*end != '\0' || size < 1 || size > side) {
    return Fail(std::string("SIZE must be 1 to ") + std::to_string(side) + ", got '" + arguments[2] + "'", 2);
  }

  const std::vector<std::uint8_t> scaled = Scale(pixels, side, static_cast<int>(size));
  png_image out;
  std::memset(&out, 0, sizeof out);
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(size);
  out.height = static_cast<png_uint_32>(size);
  out.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&out, outPath, 0, scaled.data(), 0, nullptr) == 0) {
    std::remove(outPath);
    return Fail(std::string("cannot write ") + outPath + ": " + out.message, 1);
  }
  return 0;
}
