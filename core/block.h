// The program's shared plain types: the 64 KiB work block and 16.16 fixed point.
//
// A Block is indexed only by 16-bit offsets, so offset arithmetic wraps inside
// it and no index can leave it. Fixed is a signed 32-bit 16.16 number whose
// sums and differences wrap modulo 2^32 (do them on std::uint32_t).
#pragma once

#include <array>
#include <cstdint>

namespace cloudplane {

inline constexpr std::uint32_t kBlockSize = 65536;

struct Block {
  std::array<std::uint8_t, kBlockSize> bytes;

  std::uint8_t& operator[](std::uint16_t offset) { return bytes[offset]; }
  const std::uint8_t& operator[](std::uint16_t offset) const { return bytes[offset]; }
  std::uint8_t* data() { return bytes.data(); }
  const std::uint8_t* data() const { return bytes.data(); }
};

// Signed 32-bit 16.16: 65,536 is one map cell.
using Fixed = std::int32_t;

inline constexpr Fixed kFixedOne = 65536;

}  // namespace cloudplane
