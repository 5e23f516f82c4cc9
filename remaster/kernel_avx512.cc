// The AVX-512 kernel: sixteen pixels per vector, windows spread with
// vpermps over sixteen columns, the fourth root from two vrsqrt14ps, fused
// multiply-adds. Where the processor has full-width 512-bit units it draws
// about twice the AVX2 kernel's pixels in the same time.
#include "remaster/kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstdint>
#include <span>

#include "remaster/remaster_scene.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512dq,avx512vl,avx512bw,avx2,fma"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,avx512vl,avx512bw,avx2,fma")
#endif

#include "remaster/kernel_body.h"

namespace cloudplane {
namespace {

struct Avx512 {
  static constexpr int kLanes = 16;
  using F = float __attribute__((vector_size(64)));
  using I = std::int32_t __attribute__((vector_size(64)));
  using U = std::uint32_t __attribute__((vector_size(64)));

  // (The zero-masked forms with every lane kept: GCC 12 takes the plain
  // forms' undefined source operand for an uninitialised variable.)
  static constexpr __mmask16 kAll = 0xFFFF;
  static F Permute(F window, I index) {
    return _mm512_maskz_permutexvar_ps(kAll, __builtin_bit_cast(__m512i, index), __builtin_bit_cast(__m512, window));
  }
  static F FourthRoot(F v) { return _mm512_maskz_rsqrt14_ps(kAll, _mm512_maskz_rsqrt14_ps(kAll, v)); }
  static F MulAdd(F a, F b, F c) { return _mm512_fmadd_ps(a, b, c); }
  static constexpr bool kStreams = true;
  static void Stream(std::uint32_t* out, U pixels) {
    _mm512_stream_si512(reinterpret_cast<__m512i*>(out), __builtin_bit_cast(__m512i, pixels));
  }
  static F Max(F a, F b) { return _mm512_maskz_max_ps(kAll, a, b); }
  static constexpr bool kPacks = true;
  static __m128i ByteOrder(bool rgba) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(remaster_kernel::kPackedPixelOrder[rgba ? 1 : 0]));
  }
  template <bool kRgba>
  static U Pack(I red, I green, I blue) {
    const __m512i alpha = _mm512_set1_epi32(kRgba ? 255 : 0);
    const __m512i rg = _mm512_packus_epi32(__builtin_bit_cast(__m512i, red), __builtin_bit_cast(__m512i, green));
    const __m512i ba = _mm512_packus_epi32(__builtin_bit_cast(__m512i, blue), alpha);
    const __m512i bytes = _mm512_packus_epi16(rg, ba);
    return __builtin_bit_cast(U, _mm512_shuffle_epi8(bytes, _mm512_maskz_broadcast_i32x4(kAll, ByteOrder(kRgba))));
  }
  static F Min(F a, F b) { return _mm512_maskz_min_ps(kAll, a, b); }
};

}  // namespace

void BuildLineAvx512(std::span<const LineTerm> terms, RemasterLine& line) {
  remaster_kernel::BuildLineWith<Avx512>(terms, line);
}

void ShadeAvx512(std::span<const ShadePiece> pieces, int count, const float* dither, PixelPacking packing,
                 std::uint32_t* out) {
  remaster_kernel::ShadeWith<Avx512>(pieces, count, dither, packing, out);
}

}  // namespace cloudplane

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
