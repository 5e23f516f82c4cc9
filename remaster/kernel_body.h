// The one source of every remastered-view kernel, instantiated per
// instruction set.
//
// A kernel file defines an instruction-set description `Isa` and includes
// this header inside its target region (the #pragma that compiles the
// functions after it for that instruction set), then instantiates
// BuildLineWith<Isa> and ShadeWith<Isa>. `Isa` supplies:
//   kLanes                      pixels per vector (4, 8 or 16)
//   F, I, U                     vectors of kLanes floats, int32s and uint32s
//   F Permute(F window, I k)    lane j = window[k[j]], 0 <= k[j] < kLanes
//   F FourthRoot(F v)           v^(1/4) to about 12 bits, for v > 0
//   F MulAdd(F a, F b, F c)     a * b + c
//   F Max(F a, F b), Min(F a, F b)
//   kStreams                    whether Stream(out, pixels) exists: a store
//                               of a whole aligned group past the caches
//   kPacks                      whether Pack<kRgba>(red, green, blue) exists:
//                               truncated levels to pixels, each saturated
//                               to its byte (EncodePixels)
// Everything else is GCC/clang vector arithmetic, the same on every target.
#pragma once

#include <cstdint>
#include <span>

#include "remaster/kernels.h"
#include "remaster/remaster_scene.h"

namespace cloudplane::remaster_kernel {

template <typename Vector>
Vector LoadVector(const float* from) {
  Vector v;
  __builtin_memcpy(&v, from, sizeof v);
  return v;
}

template <typename Vector>
void StoreVector(float* to, Vector v) {
  __builtin_memcpy(to, &v, sizeof v);
}

template <typename Isa>
void BuildLineWith(std::span<const LineTerm> terms, RemasterLine& line) {
  using F = typename Isa::F;
  constexpr int kLanes = Isa::kLanes;
  // The weighted sum of the table rows, then each channel extended by the
  // wrapped copies the loads past column 255 read.
  alignas(64) float sum[3][kLineLength + kLanes];
  for (int channel = 0; channel < 3; ++channel) {
    const int offset = channel * kMapCells;
    for (int m = 0; m < kMapCells; m += kLanes) {
      F total{};
      for (const LineTerm& term : terms) {
        total = Isa::MulAdd(LoadVector<F>(term.row + offset + m), F{} + term.weight, total);
      }
      StoreVector(&sum[channel][m], total);
    }
    __builtin_memcpy(&sum[channel][kMapCells], &sum[channel][0], sizeof(float) * (kLinePad + kLanes));
  }
  F lowest = LoadVector<F>(&sum[0][0]);
  for (int channel = 0; channel < 3; ++channel) {
    for (int m = 0; m < kLineLength; m += kLanes) {
      const F here = LoadVector<F>(&sum[channel][m]);
      lowest = Isa::Min(lowest, here);
      const F next = LoadVector<F>(&sum[channel][m + 1]);
      const F after = LoadVector<F>(&sum[channel][m + 2]);
      StoreVector(&line.value[channel][m], here);
      StoreVector(&line.slope[channel][m], next - here);
      StoreVector(&line.bend[channel][m], after - next - (next - here));
    }
  }
  line.lowest = lowest[0];
  for (int lane = 1; lane < kLanes; ++lane) line.lowest = lowest[lane] < line.lowest ? lowest[lane] : line.lowest;
}

// For the instruction sets that pack: after the packs each 128-bit lane
// holds four pixels' bytes as R0-R3, G0-G3, B0-B3, A0-A3; these byte
// indices put them in the pixels' order, for 0x00RRGGBB (the alpha bytes
// then 0) and for R, G, B, 255.
alignas(16) inline constexpr std::uint8_t kPackedPixelOrder[2][16] = {
    {8, 4, 0, 12, 9, 5, 1, 13, 10, 6, 2, 14, 11, 7, 3, 15},
    {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15},
};

// The dither's offsets for a group of pixels, with the encoding's constant
// term added (curve) and alone (linear, for the dark end).
template <typename Isa>
struct DitherTerms {
  typename Isa::F curve;
  typename Isa::F linear;
};

inline constexpr float kCurve0 = -0.0730004343f * 255.0f;

// Linear light to the dithered 8-bit sRGB level (dither.h), before it is
// truncated and kept in its byte: the linear part below 0.0031308 (only when
// kDark: rows whose values all lie above it skip the test), above it a cubic
// fit of 1.055 y^(5/3) - 0.055 in y = v^(1/4) (least squares on
// [0.0031308^(1/4), 1]; within 0.12 of a level, plus what FourthRoot's
// precision adds, about as much again).
template <typename Isa, bool kDark>
typename Isa::F EncodeLevel(typename Isa::F v, const DitherTerms<Isa>& dither) {
  using F = typename Isa::F;
  // Averages of palette colours stay within [0, 1] but for rounding; the
  // root needs v > 0 (rows that are not kDark are lighter than 0.0031308
  // throughout), and the final clamp keeps any overshoot in its byte.
  if constexpr (kDark) v = Isa::Max(v, F{} + 1e-12f);
  const F y = Isa::FourthRoot(v);
  F curve = F{} + -0.133018378f * 255.0f;
  curve = Isa::MulAdd(curve, y, F{} + 0.943845481f * 255.0f);
  curve = Isa::MulAdd(curve, y, F{} + 0.261851801f * 255.0f);
  curve = Isa::MulAdd(curve, y, dither.curve);
  if constexpr (kDark) return v > F{} + 0.0031308f ? curve : Isa::MulAdd(v, F{} + 12.92f * 255.0f, dither.linear);
  return curve;
}

// A level rounded down and kept inside the 10 bits.
template <typename Isa>
typename Isa::U InTenBits(typename Isa::F level) {
  using F = typename Isa::F;
  return __builtin_convertvector(
      __builtin_convertvector(Isa::Max(Isa::Min(level, F{} + 1023.5f), F{}), typename Isa::I), typename Isa::U);
}

// Linear light to the 10-bit sRGB level rounded to the nearest, no dither
// (a 10-bit video's): the same curve with the root refined by a Newton step
// and a quartic fit (within 0.09 of a 10-bit level), so the result is within
// about a tenth of a level; kept inside the 10 bits.
template <typename Isa, bool kDark>
typename Isa::U EncodeDeepLevel(typename Isa::F v) {
  using F = typename Isa::F;
  constexpr float kScale = 1023.0f;
  v = Isa::Max(v, F{} + 1e-12f);
  F y = Isa::FourthRoot(v);
  y = y * (F{} + 0.75f) + (F{} + 0.25f) * v / (y * y * y);
  F curve = F{} + 0.07755037f * kScale;
  curve = Isa::MulAdd(curve, y, F{} + -0.32480646f * kScale);
  curve = Isa::MulAdd(curve, y, F{} + 1.11202353f * kScale);
  curve = Isa::MulAdd(curve, y, F{} + 0.2005178f * kScale);
  curve = Isa::MulAdd(curve, y, F{} + (-0.06523049f * kScale + 0.5f));
  if constexpr (kDark) {
    return InTenBits<Isa>(v > F{} + 0.0031308f ? curve : Isa::MulAdd(v, F{} + 12.92f * kScale, F{} + 0.5f));
  }
  return InTenBits<Isa>(curve);
}

// The pixels packed as `kPacking` says (kernels.h). Where the instruction
// set has saturating packs (Isa::kPacks, with Isa::Pack<kRgba>(red, green,
// blue) taking truncated levels), they keep each 8-bit level in its byte and
// interleave the channels; elsewhere the levels are clamped and shifted into
// place.
template <typename Isa, bool kDark, PixelPacking kPacking>
typename Isa::U EncodePixels(const typename Isa::F (&linear)[3], const DitherTerms<Isa>& dither) {
  using F = typename Isa::F;
  using I = typename Isa::I;
  using U = typename Isa::U;
  constexpr bool kRgba = kPacking == PixelPacking::kRgba8;
  if constexpr (kPacking == PixelPacking::kXrgb10) {
    return EncodeDeepLevel<Isa, kDark>(linear[0]) << 20 | EncodeDeepLevel<Isa, kDark>(linear[1]) << 10 |
           EncodeDeepLevel<Isa, kDark>(linear[2]);
  }
  F level[3];
  for (int c = 0; c < 3; ++c) level[c] = EncodeLevel<Isa, kDark>(linear[c], dither);
  if constexpr (Isa::kPacks) {
    return Isa::template Pack<kRgba>(__builtin_convertvector(level[0], I), __builtin_convertvector(level[1], I),
                                     __builtin_convertvector(level[2], I));
  } else {
    U byte[3];
    for (int c = 0; c < 3; ++c) {
      // Kept inside the byte both ways (a line of a sliver of a pixel may
      // come out a rounding below zero).
      const F kept = Isa::Max(Isa::Min(level[c], F{} + 255.5f), F{});
      byte[c] = __builtin_convertvector(__builtin_convertvector(kept, I), U);
    }
    if constexpr (kRgba) return (byte[2] << 16 | byte[1] << 8 | byte[0]) | 0xFF000000u;
    return byte[0] << 16 | byte[1] << 8 | byte[2];
  }
}

// One piece's pixels, kLanes at a time: after Set(piece, first), each
// Add(sums) adds the box averages of the next kLanes pixels to `sums`.
template <typename Isa>
class PieceGroups {
 public:
  using F = typename Isa::F;
  using I = typename Isa::I;
  using U = typename Isa::U;

  // Ready for the group of pixels `first` ... first + kLanes - 1.
  void Set(const ShadePiece& piece, int first) {
    line_ = piece.line;
    U laneSteps{};
    for (int lane = 0; lane < Isa::kLanes; ++lane) laneSteps[lane] = static_cast<std::uint32_t>(lane) * piece.step;
    edges_ = laneSteps + (piece.start + static_cast<std::uint32_t>(first) * piece.step);
    groupStep_ = static_cast<std::uint32_t>(Isa::kLanes) * piece.step;
    const float width = static_cast<float>(piece.step) * 0x1p-24f;
    halfWidth_ = F{} + 0.5f * width;
    widthLessOne_ = F{} + (width - 1.0f);
    inverseTwiceWidth_ = F{} + 0.5f / width;
  }

  // Adds this group's box averages to `sums` (with kFirst, sets them) and
  // moves on to the next group.
  template <bool kFirst = false>
  void Add(F (&sums)[3]) {
    const U edges = edges_;
    edges_ += groupStep_;
    const std::uint32_t column = edges[0] >> 24;
    // Each lane's column relative to the first lane's, 0 to kLanes - 1 since
    // a step is at most one cell; and its left edge within that column.
    const I index = __builtin_convertvector((edges - (edges[0] & 0xFF000000u)) >> 24, I);
    const F fraction = __builtin_convertvector(__builtin_convertvector(edges & 0xFFFFFFu, I), F) * 0x1p-24f;
    // The box average of a line that bends at most once under the box: the
    // first column's straight line at the box's centre, plus the bend's share
    // when the box reaches past the next column centre.
    const F centre = fraction + halfWidth_;
    const F past = Isa::Max(fraction + widthLessOne_, F{});
    const F bendWeight = past * past * inverseTwiceWidth_;
    for (int channel = 0; channel < 3; ++channel) {
      const F value = Isa::Permute(LoadVector<F>(&line_->value[channel][column]), index);
      const F slope = Isa::Permute(LoadVector<F>(&line_->slope[channel][column]), index);
      const F bend = Isa::Permute(LoadVector<F>(&line_->bend[channel][column]), index);
      const F average = Isa::MulAdd(bend, bendWeight, Isa::MulAdd(slope, centre, value));
      sums[channel] = kFirst ? average : average + sums[channel];
    }
  }

 private:
  const RemasterLine* line_ = nullptr;
  U edges_{};
  std::uint32_t groupStep_ = 0;
  F halfWidth_{};
  F widthLessOne_{};
  F inverseTwiceWidth_{};
};

// Rows are cut into few pieces; more than this are taken in turns.
inline constexpr int kPiecesAtOnce = 32;

// The first `left` pixels of a group (all of them when left >= kLanes).
template <typename Isa>
void StorePixels(std::uint32_t* out, int left, typename Isa::U pixels) {
  if (left >= Isa::kLanes) {
    if constexpr (Isa::kStreams) {
      if ((reinterpret_cast<std::uintptr_t>(out) & (sizeof pixels - 1)) == 0) {
        Isa::Stream(out, pixels);
        return;
      }
    }
    __builtin_memcpy(out, &pixels, sizeof pixels);
  } else {
    __builtin_memcpy(out, &pixels, sizeof(std::uint32_t) * static_cast<unsigned>(left));
  }
}

// The dither terms of the groups of a row: every group of eight or more
// lanes starts on a multiple of eight pixels, so one set serves them all;
// four-lane groups alternate between two.
template <typename Isa>
void RowDither(const float* dither, DitherTerms<Isa> (&terms)[2]) {
  using F = typename Isa::F;
  for (int phase = 0; phase < 2; ++phase) {
    const F offsets = LoadVector<F>(dither + (phase * Isa::kLanes) % 8);
    terms[phase] = DitherTerms<Isa>{offsets + kCurve0, offsets};
  }
}

template <typename Isa, bool kDark, PixelPacking kPacking>
void ShadePieces(std::span<const ShadePiece> pieces, int count, const float* dither, std::uint32_t* out) {
  using F = typename Isa::F;
  DitherTerms<Isa> terms[2];
  RowDither<Isa>(dither, terms);
  const int pieceCount = static_cast<int>(pieces.size());
  if (pieceCount == 1) {
    // Most rows: one piece, its state in registers.
    PieceGroups<Isa> group;
    group.Set(pieces[0], 0);
    for (int i = 0; i < count; i += Isa::kLanes) {
      F sums[3];
      group.template Add<true>(sums);
      StorePixels<Isa>(out + i, count - i, EncodePixels<Isa, kDark, kPacking>(sums, terms[(i % 8) != 0]));
    }
    return;
  }
  // The pieces' constants, set up once for the row.
  PieceGroups<Isa> groups[kPiecesAtOnce];
  const int held = pieceCount < kPiecesAtOnce ? pieceCount : kPiecesAtOnce;
  for (int p = 0; p < held; ++p) groups[p].Set(pieces[p], 0);
  PieceGroups<Isa> other;
  for (int i = 0; i < count; i += Isa::kLanes) {
    F sums[3];
    groups[0].template Add<true>(sums);
    for (int p = 1; p < held; ++p) groups[p].Add(sums);
    for (int p = held; p < pieceCount; ++p) {
      other.Set(pieces[p], i);
      other.Add(sums);
    }
    StorePixels<Isa>(out + i, count - i, EncodePixels<Isa, kDark, kPacking>(sums, terms[(i % 8) != 0]));
  }
}

// A pixel adds, for each piece, a mix of that piece's line values with
// weights summing to one, so no pixel is darker than the pieces' lowest
// values added: most rows can skip the dark end of the encoding.
template <typename Isa>
void ShadeWith(std::span<const ShadePiece> pieces, int count, const float* dither, PixelPacking packing,
               std::uint32_t* out) {
  float lowest = 0.0f;
  for (const ShadePiece& piece : pieces) lowest += piece.line->lowest;
  const bool dark = lowest <= 0.0031308f;
  switch (packing) {
    case PixelPacking::kRgba8:
      dark ? ShadePieces<Isa, true, PixelPacking::kRgba8>(pieces, count, dither, out)
           : ShadePieces<Isa, false, PixelPacking::kRgba8>(pieces, count, dither, out);
      return;
    case PixelPacking::kXrgb10:
      dark ? ShadePieces<Isa, true, PixelPacking::kXrgb10>(pieces, count, dither, out)
           : ShadePieces<Isa, false, PixelPacking::kXrgb10>(pieces, count, dither, out);
      return;
    case PixelPacking::kXrgb8:
      break;
  }
  dark ? ShadePieces<Isa, true, PixelPacking::kXrgb8>(pieces, count, dither, out)
       : ShadePieces<Isa, false, PixelPacking::kXrgb8>(pieces, count, dither, out);
}

}  // namespace cloudplane::remaster_kernel
