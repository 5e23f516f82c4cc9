// PNG files: indexed (colour type 3) for the emulated screen, RGB (colour
// type 2) for the remastered view's pictures.
//
// WriteIndexedPng writes width x height palette indices (rows `stride` bytes
// apart) with a 256-entry palette into an open AtomicFile and commits it.
// WriteRgbPng writes width x height 0x00RRGGBB words (rows `strideWords`
// apart) as 8-bit RGB, row by row, and commits it. On failure both abandon
// the file and give the one-line reason in `error`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/platform/atomic_file.h"
#include "machine/virtual_pc.h"
#include "screen/dac_colours.h"

namespace cloudplane {

bool WriteIndexedPng(AtomicFile& file, int width, int height, const std::uint8_t* pixels, std::size_t stride,
                     const Palette8& palette, std::string& error);

bool WriteRgbPng(AtomicFile& file, int width, int height, const std::uint32_t* xrgb, std::size_t strideWords,
                 std::string& error);

}  // namespace cloudplane
