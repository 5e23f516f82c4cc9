// The AVX2 kernel: eight pixels per vector, windows spread with vpermps, the
// fourth root from two vrsqrtps, fused multiply-adds.
#include "remaster/kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstdint>
#include <span>

#include "remaster/remaster_scene.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

#include "remaster/kernel_body.h"

namespace cloudplane {
namespace {

struct Avx2 {
  static constexpr int kLanes = 8;
  using F = float __attribute__((vector_size(32)));
  using I = std::int32_t __attribute__((vector_size(32)));
  using U = std::uint32_t __attribute__((vector_size(32)));

  static F Permute(F window, I index) { return _mm256_permutevar8x32_ps(window, __builtin_bit_cast(__m256i, index)); }
  static F FourthRoot(F v) { return _mm256_rsqrt_ps(_mm256_rsqrt_ps(v)); }
  static F MulAdd(F a, F b, F c) { return _mm256_fmadd_ps(a, b, c); }
  static constexpr bool kStreams = true;
  static void Stream(std::uint32_t* out, U pixels) {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out), __builtin_bit_cast(__m256i, pixels));
  }
  static F Max(F a, F b) { return _mm256_max_ps(a, b); }
  static F Min(F a, F b) { return _mm256_min_ps(a, b); }
  static constexpr bool kPacks = true;
  static __m128i ByteOrder(bool rgba) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(remaster_kernel::kPackedPixelOrder[rgba ? 1 : 0]));
  }
  template <bool kRgba>
  static U Pack(I red, I green, I blue) {
    const __m256i alpha = _mm256_set1_epi32(kRgba ? 255 : 0);
    const __m256i rg = _mm256_packus_epi32(__builtin_bit_cast(__m256i, red), __builtin_bit_cast(__m256i, green));
    const __m256i ba = _mm256_packus_epi32(__builtin_bit_cast(__m256i, blue), alpha);
    const __m256i bytes = _mm256_packus_epi16(rg, ba);
    return __builtin_bit_cast(U, _mm256_shuffle_epi8(bytes, _mm256_broadcastsi128_si256(ByteOrder(kRgba))));
  }
};

}  // namespace

// Call only on a CPU with AVX2 and FMA; the template is compiled for both here.
void BuildLineAvx2(std::span<const LineTerm> terms, RemasterLine& line) {
  remaster_kernel::BuildLineWith<Avx2>(terms, line);
}

void ShadeAvx2(std::span<const ShadePiece> pieces, int count, const float* dither, PixelPacking packing,
               std::uint32_t* out) {
  remaster_kernel::ShadeWith<Avx2>(pieces, count, dither, packing, out);
}

}  // namespace cloudplane

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
