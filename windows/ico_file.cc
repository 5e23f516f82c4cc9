#include "windows/ico_file.h"

namespace cloudplane {
namespace {

void Put16(std::string& out, unsigned value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

constexpr std::size_t kHeaderBytes = 6;
constexpr std::size_t kEntryBytes = 16;
constexpr std::uint32_t kInfoHeaderBytes = 40;

}  // namespace

std::string IconBitmap(int side, const std::vector<std::uint32_t>& pixels) {
  const auto width = static_cast<std::uint32_t>(side);
  // Mask rows are padded to whole 32-bit words.
  const std::uint32_t maskRowBytes = (width + 31) / 32 * 4;
  std::string out;
  Put32(out, kInfoHeaderBytes);
  Put32(out, width);
  Put32(out, 2 * width);  // the colour rows, then as many mask rows
  Put16(out, 1);          // planes
  Put16(out, 32);         // bits per pixel
  Put32(out, 0);          // BI_RGB
  Put32(out, width * width * 4 + maskRowBytes * width);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = side - 1; y >= 0; --y) {
    for (int x = 0; x < side; ++x) Put32(out, pixels[static_cast<std::size_t>(y * side + x)]);
  }
  out.append(static_cast<std::size_t>(maskRowBytes * width), '\0');
  return out;
}

std::string IcoFile(const std::vector<IconImage>& images) {
  std::string out;
  Put16(out, 0);
  Put16(out, 1);  // an icon, not a cursor
  Put16(out, static_cast<unsigned>(images.size()));
  auto offset = static_cast<std::uint32_t>(kHeaderBytes + kEntryBytes * images.size());
  for (const IconImage& image : images) {
    // A side of 256 is written as 0.
    out.push_back(static_cast<char>(image.side & 0xFF));
    out.push_back(static_cast<char>(image.side & 0xFF));
    out.push_back(0);  // colours in a palette: none
    out.push_back(0);
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, static_cast<std::uint32_t>(image.data.size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(image.data.size());
  }
  for (const IconImage& image : images) out += image.data;
  return out;
}

}  // namespace cloudplane
