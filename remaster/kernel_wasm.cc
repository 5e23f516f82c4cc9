// The WebAssembly SIMD kernel: four pixels per vector, windows spread with
// i8x16.swizzle, the fourth root from two f32x4.sqrt. Built only by em++ with
// -msimd128.
#include "remaster/kernels.h"

#if defined(__wasm_simd128__)

#include <wasm_simd128.h>

#include <cstdint>
#include <span>

#include "remaster/kernel_body.h"
#include "remaster/remaster_scene.h"

namespace cloudplane {
namespace {

struct Wasm {
  static constexpr int kLanes = 4;
  static constexpr bool kStreams = false;
  static constexpr bool kPacks = false;
  using F = float __attribute__((vector_size(16)));
  using I = std::int32_t __attribute__((vector_size(16)));
  using U = std::uint32_t __attribute__((vector_size(16)));

  // Lane j takes bytes 4 k[j] ... 4 k[j] + 3.
  static F Permute(F window, I index) {
    const I bytes = index * 0x04040404 + 0x03020100;
    return __builtin_bit_cast(
        F, wasm_i8x16_swizzle(__builtin_bit_cast(v128_t, window), __builtin_bit_cast(v128_t, bytes)));
  }
  static F FourthRoot(F v) {
    return __builtin_bit_cast(F, wasm_f32x4_sqrt(wasm_f32x4_sqrt(__builtin_bit_cast(v128_t, v))));
  }
  static F MulAdd(F a, F b, F c) { return a * b + c; }
  static F Max(F a, F b) {
    return __builtin_bit_cast(F, wasm_f32x4_pmax(__builtin_bit_cast(v128_t, a), __builtin_bit_cast(v128_t, b)));
  }
  static F Min(F a, F b) {
    return __builtin_bit_cast(F, wasm_f32x4_pmin(__builtin_bit_cast(v128_t, a), __builtin_bit_cast(v128_t, b)));
  }
};

}  // namespace

void BuildLineWasm(std::span<const LineTerm> terms, RemasterLine& line) {
  remaster_kernel::BuildLineWith<Wasm>(terms, line);
}

void ShadeWasm(std::span<const ShadePiece> pieces, int count, const float* dither, PixelPacking packing,
               std::uint32_t* out) {
  remaster_kernel::ShadeWith<Wasm>(pieces, count, dither, packing, out);
}

}  // namespace cloudplane

#endif
