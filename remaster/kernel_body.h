// The one source of every remastered-view kernel, instantiated per
// instruction set.
//
// A kernel file defines an instruction-set description `Isa` and includes
// this header inside its target region (the #pragma that compiles the
// functions after it for that instruction set), then instantiates
// BuildLineWith<Isa> and ShadeWith<Isa>. `Isa` supplies:
//   kLanes                      pixels per vector (4 or 8)
//   F, I, U                     vectors of kLanes floats, int32s and uint32s
//   F Permute(F window, I k)    lane j = window[k[j]], 0 <= k[j] < kLanes
//   F FourthRoot(F v)           v^(1/4) to about 12 bits, for v > 0
//   F MulAdd(F a, F b, F c)     a * b + c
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
  for (int channel = 0; channel < 3; ++channel) {
    for (int m = 0; m < kLineLength; m += kLanes) {
      const F here = LoadVector<F>(&sum[channel][m]);
      const F next = LoadVector<F>(&sum[channel][m + 1]);
      const F after = LoadVector<F>(&sum[channel][m + 2]);
      StoreVector(&line.value[channel][m], here);
      StoreVector(&line.slope[channel][m], next - here);
      StoreVector(&line.bend[channel][m], after - next - (next - here));
    }
  }
}

// Linear light to the 8-bit sRGB value, as uint32 lanes: the linear part
// below 0.0031308, above it a degree-4 fit of 1.055 y^(5/3) - 0.055 in
// y = v^(1/4) (least squares on [0.0031308^(1/4), 1]; within 0.03 of a level,
// plus what FourthRoot's precision adds).
template <typename Isa>
typename Isa::U EncodeSrgb(typename Isa::F v) {
  using F = typename Isa::F;
  using I = typename Isa::I;
  using U = typename Isa::U;
  const F tiny = F{} + 1e-12f;
  const F one = F{} + 1.0f;
  v = v > tiny ? v : tiny;
  v = v < one ? v : one;
  const F y = Isa::FourthRoot(v);
  F curve = F{} + 0.0775515713f * 255.0f;
  curve = Isa::MulAdd(curve, y, F{} + -0.324810399f * 255.0f);
  curve = Isa::MulAdd(curve, y, F{} + 1.11202798f * 255.0f);
  curve = Isa::MulAdd(curve, y, F{} + 0.200515754f * 255.0f);
  curve = Isa::MulAdd(curve, y, F{} + (-0.0652301667f * 255.0f + 0.5f));
  const F straight = Isa::MulAdd(v, F{} + 12.92f * 255.0f, F{} + 0.5f);
  F level = v > F{} + 0.0031308f ? curve : straight;
  const F top = F{} + 255.49f;
  level = level < top ? level : top;
  return __builtin_convertvector(__builtin_convertvector(level, I), U);
}

// The pixels of a span, kLanes at a time: Group(i) gives pixels i ... i +
// kLanes - 1 (some past the span's end in the last group) as linear colours.
template <typename Isa>
class SpanGroups {
 public:
  using F = typename Isa::F;
  using I = typename Isa::I;
  using U = typename Isa::U;
  static constexpr int kLanes = Isa::kLanes;

  SpanGroups(const RemasterLine& line, const ShadeSpan& span) : line_(line), span_(span) {
    for (int lane = 0; lane < kLanes; ++lane) laneSteps_[lane] = static_cast<std::uint32_t>(lane) * span.step;
    const float width = static_cast<float>(span.step) * 0x1p-24f;
    halfWidth_ = F{} + 0.5f * width;
    widthLessOne_ = F{} + (width - 1.0f);
    inverseTwiceWidth_ = F{} + 0.5f / width;
  }

  void Group(int i, F (&linear)[3]) const {
    const std::uint32_t first = span_.start + static_cast<std::uint32_t>(i) * span_.step;
    const std::uint32_t column = first >> 24;
    const U edges = laneSteps_ + first;
    // Each lane's column relative to the first lane's, 0 to kLanes - 1 since
    // a step is at most one cell; and its left edge within that column.
    const I index = __builtin_convertvector((edges - (first & 0xFF000000u)) >> 24, I);
    const F fraction = __builtin_convertvector(__builtin_convertvector(edges & 0xFFFFFFu, I), F) * 0x1p-24f;
    // The box average of a line that bends at most once under the box: the
    // first column's straight line at the box's centre, plus the bend's share
    // when the box reaches past the next column centre.
    const F centre = fraction + halfWidth_;
    F past = fraction + widthLessOne_;
    past = past > F{} ? past : F{};
    const F bendWeight = past * past * inverseTwiceWidth_;
    for (int channel = 0; channel < 3; ++channel) {
      const F value = Isa::Permute(LoadVector<F>(&line_.value[channel][column]), index);
      const F slope = Isa::Permute(LoadVector<F>(&line_.slope[channel][column]), index);
      const F bend = Isa::Permute(LoadVector<F>(&line_.bend[channel][column]), index);
      linear[channel] = Isa::MulAdd(bend, bendWeight, Isa::MulAdd(slope, centre, value));
    }
  }

 private:
  const RemasterLine& line_;
  const ShadeSpan& span_;
  U laneSteps_{};
  F halfWidth_;
  F widthLessOne_;
  F inverseTwiceWidth_;
};

template <typename Isa>
void StorePixels(std::uint32_t* out, int left, typename Isa::U pixels) {
  __builtin_memcpy(out, &pixels,
                   sizeof(std::uint32_t) * static_cast<unsigned>(left < Isa::kLanes ? left : Isa::kLanes));
}

template <typename Isa>
typename Isa::U EncodePixels(const typename Isa::F (&linear)[3]) {
  return EncodeSrgb<Isa>(linear[0]) << 16 | EncodeSrgb<Isa>(linear[1]) << 8 | EncodeSrgb<Isa>(linear[2]);
}

template <typename Isa>
void ShadeWith(const RemasterLine& line, const ShadeSpan& span, std::uint32_t* out) {
  const SpanGroups<Isa> groups(line, span);
  for (int i = 0; i < span.count; i += Isa::kLanes) {
    typename Isa::F linear[3];
    groups.Group(i, linear);
    StorePixels<Isa>(out + i, span.count - i, EncodePixels<Isa>(linear));
  }
}

template <typename Isa>
void AccumulateWith(const RemasterLine& line, const ShadeSpan& span, LinearRow sums) {
  using F = typename Isa::F;
  using I = typename Isa::I;
  const SpanGroups<Isa> groups(line, span);
  I lanes{};
  for (int lane = 0; lane < Isa::kLanes; ++lane) lanes[lane] = lane;
  for (int i = 0; i < span.count; i += Isa::kLanes) {
    F linear[3];
    groups.Group(i, linear);
    // Lanes past the span's end add nothing (the sums there are other pixels').
    const auto inside = lanes < span.count - i;
    for (int channel = 0; channel < 3; ++channel) {
      float* at = sums.channel[channel] + i;
      StoreVector(at, LoadVector<F>(at) + (inside ? linear[channel] : F{}));
    }
  }
}

template <typename Isa>
void EncodeWith(LinearRow sums, int count, std::uint32_t* out) {
  using F = typename Isa::F;
  for (int i = 0; i < count; i += Isa::kLanes) {
    const F linear[3] = {LoadVector<F>(sums.channel[0] + i), LoadVector<F>(sums.channel[1] + i),
                         LoadVector<F>(sums.channel[2] + i)};
    StorePixels<Isa>(out + i, count - i, EncodePixels<Isa>(linear));
  }
}

}  // namespace cloudplane::remaster_kernel
