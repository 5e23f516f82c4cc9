// The portable kernel: the same body on plain four-lane vectors, which the
// compiler lowers to whatever the target has (SSE2 on any x86-64), with the
// window spread and the fourth root done lane by lane.
#include <cmath>
#include <cstdint>
#include <span>

#include "remaster/kernel_body.h"
#include "remaster/kernels.h"
#include "remaster/remaster_scene.h"

namespace cloudplane {
namespace {

struct Portable {
  static constexpr int kLanes = 4;
  static constexpr bool kStreams = false;
  static constexpr bool kPacks = false;
  using F = float __attribute__((vector_size(16)));
  using I = std::int32_t __attribute__((vector_size(16)));
  using U = std::uint32_t __attribute__((vector_size(16)));

  static F Permute(F window, I index) {
    F out{};
    for (int lane = 0; lane < kLanes; ++lane) out[lane] = window[index[lane]];
    return out;
  }
  static F FourthRoot(F v) {
    F out{};
    for (int lane = 0; lane < kLanes; ++lane) out[lane] = std::sqrt(std::sqrt(v[lane]));
    return out;
  }
  static F MulAdd(F a, F b, F c) { return a * b + c; }
  static F Max(F a, F b) { return a > b ? a : b; }
  static F Min(F a, F b) { return a < b ? a : b; }
};

}  // namespace

void BuildLinePortable(std::span<const LineTerm> terms, RemasterLine& line) {
  remaster_kernel::BuildLineWith<Portable>(terms, line);
}

void ShadePortable(std::span<const ShadePiece> pieces, int count, const float* dither, PixelPacking packing,
                   std::uint32_t* out) {
  remaster_kernel::ShadeWith<Portable>(pieces, count, dither, packing, out);
}

}  // namespace cloudplane
