// AVX2 kernels: eight positions per vector. The gather kernel reads the map
// with vpgatherdd and packs the low bytes; the window kernels read two
// 16-byte map windows per 32 pixels and spread them with one byte shuffle
// on rows whose step is below a cell, and on the wider rows use the SSE4.1
// windows of 8 or 4 pixels (avx2-window), four scalar streams or the gather.
#include "render/kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "render/plane.h"
#include "render/rows.h"
#include "render/window.h"

namespace cloudplane {
namespace {

// The lanes' positions: pixel first + i * spacing in lane i. With an even
// spacing every lane has the same half cell as the first.
__attribute__((target("avx2"))) __m256i Positions(const RowSetup& setup, int first, int spacing) {
  const __m256i lanes = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(spacing));
  const __m256i steps = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int>(setup.step)));
  const __m256i positions = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(PixelPosition(setup, first))), steps);
  if (spacing % 2 == 0) return positions;
  // Odd lanes have the other half cell.
  const auto swap = static_cast<int>(HalfFor(setup, first + spacing) - HalfFor(setup, first));
  return _mm256_add_epi32(positions, _mm256_setr_epi32(0, swap, 0, swap, 0, swap, 0, swap));
}

// A gathered dword holds the map bytes at offsets o ... o + 3, so the last
// three offsets of the block are left out of the gather and read one by one.
inline constexpr int kLastWholeDword = 65536 - 4;

__attribute__((target("avx2"))) __m256i GatherLowBytes(const Block& map, __m256i positions, __m256i& inBlock) {
  const __m256i offsets = _mm256_srli_epi32(positions, 16);
  inBlock = _mm256_cmpgt_epi32(_mm256_set1_epi32(kLastWholeDword + 1), offsets);
  const __m256i dwords = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(map.data()),
                                                     offsets, inBlock, 1);
  return _mm256_and_si256(dwords, _mm256_set1_epi32(0xFF));
}

// 32 pixels per step in four vectors of eight consecutive pixels.
__attribute__((target("avx2"))) void RowAvx2Gather(const Block& map, std::uint8_t* row, const RowSetup& setup) {
  __m256i positions0 = Positions(setup, 0, 1);
  __m256i positions1 = Positions(setup, 8, 1);
  __m256i positions2 = Positions(setup, 16, 1);
  __m256i positions3 = Positions(setup, 24, 1);
  const __m256i stride = _mm256_set1_epi32(static_cast<int>(32 * setup.step));
  // packus works within 128-bit lanes; this puts the dwords back in order.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  for (int p = 0; p < kFrameWidth; p += 32) {
    __m256i in0;
    __m256i in1;
    __m256i in2;
    __m256i in3;
    const __m256i bytes0 = GatherLowBytes(map, positions0, in0);
    const __m256i bytes1 = GatherLowBytes(map, positions1, in1);
    const __m256i bytes2 = GatherLowBytes(map, positions2, in2);
    const __m256i bytes3 = GatherLowBytes(map, positions3, in3);
    const __m256i words01 = _mm256_packus_epi32(bytes0, bytes1);
    const __m256i words23 = _mm256_packus_epi32(bytes2, bytes3);
    const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words01, words23), order);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + p), packed);
    const __m256i allIn = _mm256_and_si256(_mm256_and_si256(in0, in1), _mm256_and_si256(in2, in3));
    if (_mm256_movemask_epi8(allIn) != -1) RenderPixels(map, row, setup, p, 32);
    positions0 = _mm256_add_epi32(positions0, stride);
    positions1 = _mm256_add_epi32(positions1, stride);
    positions2 = _mm256_add_epi32(positions2, stride);
    positions3 = _mm256_add_epi32(positions3, stride);
  }
}

// 32 pixels per step as two window groups of 16. `even0` holds pixels 0, 2,
// ... 14 and `odd0` 1 ... 15 (the first group), `even1`/`odd1` pixels 16-31.
// Blending the odd lanes' upper words with the even lanes' shifted upper
// words gives each group's 16 offsets in pixel order, eight per 128-bit lane.
__attribute__((target("avx2"))) void RowAvx2Window(const Block& map, std::uint8_t* row, const RowSetup& setup) {
  __m256i even0 = Positions(setup, 0, 2);
  __m256i odd0 = Positions(setup, 1, 2);
  __m256i even1 = Positions(setup, 16, 2);
  __m256i odd1 = Positions(setup, 17, 2);
  const std::uint32_t groupStride = 16 * setup.step;
  const __m256i stride = _mm256_set1_epi32(static_cast<int>(2 * groupStride));
  std::uint32_t lowest = WindowLowest(setup, 0);
#pragma GCC unroll 8
  for (int p = 0; p < kFrameWidth; p += 2 * 16) {
    const std::uint32_t base0 = lowest >> 16;
    const std::uint32_t base1 = (lowest + groupStride) >> 16;
    if (base0 <= kWindowLastBase && base1 <= kWindowLastBase) {
      const __m256i offsets0 = _mm256_blend_epi16(_mm256_srli_epi32(even0, 16), odd0, 0xAA);
      const __m256i offsets1 = _mm256_blend_epi16(_mm256_srli_epi32(even1, 16), odd1, 0xAA);
      const __m256i index0 = _mm256_sub_epi16(offsets0, _mm256_set1_epi16(static_cast<short>(base0)));
      const __m256i index1 = _mm256_sub_epi16(offsets1, _mm256_set1_epi16(static_cast<short>(base1)));
      // packus interleaves the groups' halves by lane; 0xD8 restores the order.
      const __m256i index = _mm256_permute4x64_epi64(_mm256_packus_epi16(index0, index1), 0xD8);
      const __m256i window = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(map.data() + base0))),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(map.data() + base1)), 1);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + p), _mm256_shuffle_epi8(window, index));
    } else {
      RenderPixels(map, row, setup, p, 2 * 16);
    }
    even0 = _mm256_add_epi32(even0, stride);
    odd0 = _mm256_add_epi32(odd0, stride);
    even1 = _mm256_add_epi32(even1, stride);
    odd1 = _mm256_add_epi32(odd1, stride);
    lowest += 2 * groupStride;
  }
}

// 16-pixel AVX2 windows on rows below a cell; on wider rows the narrower
// SSE4.1 windows, or four scalar streams beyond them.
void RowAvx2WindowOrNarrower(const Block& map, std::uint8_t* out, const RowSetup& setup) {
  const int groupPixels = WindowGroupPixels(setup.step);
  if (groupPixels == 16) {
    RowAvx2Window(map, out, setup);
  } else if (groupPixels != 0) {
    RowSse41Window(map, out, setup, groupPixels);
  } else {
    RenderRowStreams<4>(map, out, setup);
  }
}

// 16-pixel AVX2 windows on rows below a cell, `Wider` on the others.
template <RowFunction Wider>
void RowAvx2Window16Or(const Block& map, std::uint8_t* out, const RowSetup& setup) {
  if (WindowGroupPixels(setup.step) == 16) {
    RowAvx2Window(map, out, setup);
  } else {
    Wider(map, out, setup);
  }
}

}  // namespace

void RenderPlaneAvx2Gather(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight) {
  RenderRows<RowAvx2Gather>(map, frame, eyeX, eyeY, eyeHeight);
}

void RenderPlaneAvx2Window(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight) {
  RenderRows<RowAvx2WindowOrNarrower>(map, frame, eyeX, eyeY, eyeHeight);
}

void RenderPlaneAvx2Window16Streams(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight) {
  RenderRows<RowAvx2Window16Or<RenderRowStreams<4>>>(map, frame, eyeX, eyeY, eyeHeight);
}

void RenderPlaneAvx2Window16Gather(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight) {
  RenderRows<RowAvx2Window16Or<RowAvx2Gather>>(map, frame, eyeX, eyeY, eyeHeight);
}

}  // namespace cloudplane

#endif
