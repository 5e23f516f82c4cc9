// The SSE4.1 kernel: four pixels per vector, windows spread with pshufb, the
// fourth root from two rsqrtps.
#include "remaster/kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstdint>
#include <span>

#include "remaster/remaster_scene.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse4.1,ssse3"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sse4.1,ssse3")
#endif

#include "remaster/kernel_body.h"

namespace cloudplane {
namespace {

struct Sse41 {
  static constexpr int kLanes = 4;
  // StorePixels drops its streaming branch at compile time when this is false, so no Stream
  // function is needed here.
  static constexpr bool kStreams = false;
  using F = float __attribute__((vector_size(16)));
  using I = std::int32_t __attribute__((vector_size(16)));
  using U = std::uint32_t __attribute__((vector_size(16)));

  // Lane j takes bytes 4 k[j] ... 4 k[j] + 3.
  static F Permute(F window, I index) {
    const I bytes = index * 0x04040404 + 0x03020100;
    return __builtin_bit_cast(
        F, _mm_shuffle_epi8(__builtin_bit_cast(__m128i, window), __builtin_bit_cast(__m128i, bytes)));
  }
  static F FourthRoot(F v) { return _mm_rsqrt_ps(_mm_rsqrt_ps(v)); }
  static F MulAdd(F a, F b, F c) { return a * b + c; }
  static F Max(F a, F b) { return _mm_max_ps(a, b); }
  static F Min(F a, F b) { return _mm_min_ps(a, b); }
  static constexpr bool kPacks = true;
  static __m128i ByteOrder(bool rgba) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(remaster_kernel::kPackedPixelOrder[rgba ? 1 : 0]));
  }
  template <bool kRgba>
  static U Pack(I red, I green, I blue) {
    const __m128i alpha = _mm_set1_epi32(kRgba ? 255 : 0);
    const __m128i rg = _mm_packus_epi32(__builtin_bit_cast(__m128i, red), __builtin_bit_cast(__m128i, green));
    const __m128i ba = _mm_packus_epi32(__builtin_bit_cast(__m128i, blue), alpha);
    return __builtin_bit_cast(U, _mm_shuffle_epi8(_mm_packus_epi16(rg, ba), ByteOrder(kRgba)));
  }
};

}  // namespace

// Call only where RemasterCpuHas(kSse41) holds; nothing here checks it.
void BuildLineSse41(std::span<const LineTerm> terms, RemasterLine& line) {
  remaster_kernel::BuildLineWith<Sse41>(terms, line);
}

void ShadeSse41(std::span<const ShadePiece> pieces, int count, const float* dither, PixelPacking packing,
                std::uint32_t* out) {
  remaster_kernel::ShadeWith<Sse41>(pieces, count, dither, packing, out);
}

}  // namespace cloudplane

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
