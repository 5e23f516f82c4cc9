// The remastered view's kernels: the two inner loops of a picture row, in
// interchangeable forms for each instruction set.
//
// A row of the picture is a line of constant Y on the plane whose X grows
// linearly across it. RenderRemaster (remaster/render_remaster.h) plans each
// row in double precision and hands a kernel two jobs:
//   - BuildLine: the row's colour line, the colour field averaged over the
//     row's Y footprint for each of the 256 map columns. The average is a
//     weighted sum of scene table rows (knot, prefix and totals rows, see
//     remaster_scene.h), so the kernel only sums `terms`.
//   - Shade: `count` pixels of that row whose X footprint is at most one cell
//     wide. Each pixel is the exact box average of the line (linear between
//     column centres) over its footprint, encoded to sRGB and packed as
//     `packing` says: 8 bits a channel with the ordered dither, as
//     0x00RRGGBB or as the bytes R, G, B, 255 (a canvas's RGBA); or 10 bits
//     a channel rounded to the nearest, no dither (a 10-bit video's).
// A row that looks at a long stretch of the plane is drawn as several
// pieces, each with its own line (weighted by its share of the row) and X
// scale; Shade adds the pieces' box averages before encoding.
// RemasterKernels() lists them fastest first; ChosenRemasterKernel() is the
// first this processor runs, picked once.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace cloudplane {

// A colour line: for each channel the averaged column colours L[m] (the
// value at X = m + 0.5), with the slope L[m+1] - L[m] and the bend
// L[m+2] - 2 L[m+1] + L[m]. Entries past 255 repeat the line from 0, so a
// vector load at any column 0-255 stays inside.
inline constexpr int kLineCells = 256;
inline constexpr int kLinePad = 16;
inline constexpr int kLineLength = kLineCells + kLinePad;

struct RemasterLine {
  alignas(64) float value[3][kLineLength];
  alignas(64) float slope[3][kLineLength];
  alignas(64) float bend[3][kLineLength];
  float lowest;  // the smallest value of any channel
};

// One weighted scene table row (kTableRowFloats floats).
struct LineTerm {
  const float* row;
  float weight;
};

// One piece of a row: its line and where the row's pixels fall on it.
// Positions are in the line's own coordinate, s = X - 0.5 (so column centre
// m is at s = m), as 8.24 fixed point modulo 256 cells: the top byte is the
// column, the rest the fraction.
struct ShadePiece {
  const RemasterLine* line;
  std::uint32_t start;  // the first pixel's left edge
  std::uint32_t step;   // one pixel's width, at most 1 << 24 (one cell)
};

// How Shade packs a pixel into its word.
enum class PixelPacking : std::uint8_t {
  kXrgb8,   // 0x00RRGGBB, dithered
  kRgba8,   // the bytes R, G, B, 255, dithered
  kXrgb10,  // 0b00 then R, G and B in 10 bits each, nearest
};

using BuildLineFunction = void (*)(std::span<const LineTerm> terms, RemasterLine& line);
// `dither` holds the row's dither offsets (dither.h) for the pixels from the
// first one on, 16 of them: pixel i adds dither[i % 8] (kXrgb10 reads none).
using ShadeFunction = void (*)(std::span<const ShadePiece> pieces, int count, const float* dither, PixelPacking packing,
                               std::uint32_t* out);

enum class RemasterCpuNeed { kNone, kSse41, kAvx2Fma, kAvx512 };

struct RemasterKernel {
  std::string_view name;
  BuildLineFunction buildLine;
  ShadeFunction shade;
  RemasterCpuNeed need;
};

std::span<const RemasterKernel> RemasterKernels();
bool RemasterCpuHas(RemasterCpuNeed need);
const RemasterKernel& ChosenRemasterKernel();

// The kernels (each in remaster/kernel_<name>.cc, one source body for all:
// remaster/kernel_body.h). Only the ones this build targets are defined.
void BuildLineAvx512(std::span<const LineTerm> terms, RemasterLine& line);
void ShadeAvx512(std::span<const ShadePiece> pieces, int count, const float* dither, PixelPacking packing,
                 std::uint32_t* out);
void BuildLineAvx2(std::span<const LineTerm> terms, RemasterLine& line);
void ShadeAvx2(std::span<const ShadePiece> pieces, int count, const float* dither, PixelPacking packing,
               std::uint32_t* out);
void BuildLineSse41(std::span<const LineTerm> terms, RemasterLine& line);
void ShadeSse41(std::span<const ShadePiece> pieces, int count, const float* dither, PixelPacking packing,
                std::uint32_t* out);
void BuildLineWasm(std::span<const LineTerm> terms, RemasterLine& line);
void ShadeWasm(std::span<const ShadePiece> pieces, int count, const float* dither, PixelPacking packing,
               std::uint32_t* out);
void BuildLinePortable(std::span<const LineTerm> terms, RemasterLine& line);
void ShadePortable(std::span<const ShadePiece> pieces, int count, const float* dither, PixelPacking packing,
                   std::uint32_t* out);

}  // namespace cloudplane
