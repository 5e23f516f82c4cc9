// FuzzInput: reads a fuzzer's bytes from the front as little-endian fields.
//
// Each Take* consumes the next bytes; past the end it yields zeros, so every
// input, however short, decodes. The corpus files are laid out in the same
// order as the targets take their fields, which keeps them easy to write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace cloudplane::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

  std::uint8_t TakeByte() { return next_ < bytes_.size() ? bytes_[next_++] : 0; }

  std::uint16_t Take16() {
    const unsigned low = TakeByte();
    return static_cast<std::uint16_t>(low | TakeByte() << 8);
  }

  std::uint32_t Take32() {
    const std::uint32_t low = Take16();
    return low | std::uint32_t{Take16()} << 16;
  }

  // Everything not yet taken.
  std::span<const std::uint8_t> Rest() const { return bytes_.subspan(next_); }
  bool Empty() const { return next_ >= bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t next_ = 0;
};

}  // namespace cloudplane::fuzz
