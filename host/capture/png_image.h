// Indexed PNG files (colour type 3).
//
// WriteIndexedPng writes width x height palette indices (rows `stride` bytes
// apart) with a 256-entry palette into an open AtomicFile and commits it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/capture/atomic_file.h"
#include "screen/dac_colours.h"
#include "machine/virtual_pc.h"

namespace cloudplane {

bool WriteIndexedPng(AtomicFile& file, int width, int height, const std::uint8_t* pixels, std::size_t stride,
                     const Palette8& palette, std::string& error);

}  // namespace cloudplane
