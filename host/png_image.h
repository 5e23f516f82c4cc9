// Indexed PNG files (colour type 3) and the DAC's colours in 8 bits.
//
// Expand6To8 maps a 6-bit DAC value v to round(v * 255 / 63). WriteIndexedPng
// writes width x height palette indices (rows `stride` bytes apart) with a
// 256-entry palette into an open AtomicFile and commits it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/atomic_file.h"
#include "machine/virtual_pc.h"

namespace cloudplane {

struct Rgb8 {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  bool operator==(const Rgb8&) const = default;
};

using Palette8 = std::array<Rgb8, 256>;

constexpr std::uint8_t Expand6To8(std::uint8_t v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); }

Palette8 ExpandDac(const DacTable& dac);

bool WriteIndexedPng(AtomicFile& file, int width, int height, const std::uint8_t* pixels, std::size_t stride,
                     const Palette8& palette, std::string& error);

}  // namespace cloudplane
