// sRGB transfer functions, exact, in double.
//
// The remastered view blends colours in linear light: the palette's 8-bit
// sRGB values are decoded once with SrgbToLinear, and a result is encoded
// with EncodeSrgb8 (the nearest 8-bit value). The renderer's vector kernels
// use a polynomial form of the encoding that stays within a small fraction of
// a level of this one.
#pragma once

#include <cstdint>

namespace cloudplane {

// v in [0, 1], sRGB-encoded, to linear light in [0, 1].
double SrgbToLinear(double v);

// Linear light in [0, 1] to sRGB in [0, 1]; values outside are clamped.
double LinearToSrgb(double linear);

// floor(255 * LinearToSrgb(linear) + offset): the nearest 8-bit value with
// the default offset, a dithered one with an offset from dither.h.
std::uint8_t EncodeSrgb8(double linear, double offset = 0.5);

// The nearest 10-bit value, 0-1023.
std::uint16_t EncodeSrgb10(double linear);

}  // namespace cloudplane
