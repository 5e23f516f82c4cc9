/*
 * Computes a CRC-32 byte by byte through a lookup table and applies it to the screen's palette
 * indices.
 */
#include "web/host/screen_crc.h"

#include <array>

namespace cloudplane {
namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < table.size(); ++n) {
    std::uint32_t c = n;
    // One step per bit, lowest first: n = 128 shifts down to 1 in seven steps, and the eighth
    // leaves EDB88320h.
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

// Empty input gives 0, since the two inversions cancel.
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t count) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < count; ++i) c = kTable[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t ScreenCrc(const VideoMemory& video) {
  return Crc32(video.data(), static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
}

}  // namespace cloudplane
