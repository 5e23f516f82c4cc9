// SSE kernels: SSE2 position arithmetic with scalar map reads, and the
// SSE4.1 window kernel, which reads 16 map bytes at once and spreads them
// over a group of 16, 8 or 4 pixels with one byte shuffle.
#include "render/kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "render/plane.h"
#include "render/rows.h"
#include "render/window.h"

namespace cloudplane {
namespace {

__attribute__((target("sse2"))) __m128i Positions(const RowSetup& setup, int p0, int p1, int p2, int p3) {
  return _mm_setr_epi32(static_cast<int>(PixelPosition(setup, p0)), static_cast<int>(PixelPosition(setup, p1)),
                        static_cast<int>(PixelPosition(setup, p2)), static_cast<int>(PixelPosition(setup, p3)));
}

// Eight pixels per step in two vectors; the map offset of each lane is its
// upper 16-bit word, taken out with pextrw.
__attribute__((target("sse2"))) void RowSse2Scalar(const Block& map, std::uint8_t* row, const RowSetup& setup) {
  __m128i low = Positions(setup, 0, 1, 2, 3);
  __m128i high = Positions(setup, 4, 5, 6, 7);
  const __m128i stride = _mm_set1_epi32(static_cast<int>(8 * setup.step));
  for (int p = 0; p < kFrameWidth; p += 8) {
    row[p + 0] = map[static_cast<std::uint16_t>(_mm_extract_epi16(low, 1))];
    row[p + 1] = map[static_cast<std::uint16_t>(_mm_extract_epi16(low, 3))];
    row[p + 2] = map[static_cast<std::uint16_t>(_mm_extract_epi16(low, 5))];
    row[p + 3] = map[static_cast<std::uint16_t>(_mm_extract_epi16(low, 7))];
    row[p + 4] = map[static_cast<std::uint16_t>(_mm_extract_epi16(high, 1))];
    row[p + 5] = map[static_cast<std::uint16_t>(_mm_extract_epi16(high, 3))];
    row[p + 6] = map[static_cast<std::uint16_t>(_mm_extract_epi16(high, 5))];
    row[p + 7] = map[static_cast<std::uint16_t>(_mm_extract_epi16(high, 7))];
    low = _mm_add_epi32(low, stride);
    high = _mm_add_epi32(high, stride);
  }
}

// Sixteen pixels per step in groups of G, each group with its own map
// window: the even pixels' positions in `even0` (0, 2, 4, 6) and `even1`
// (8 ... 14), the odd ones likewise. The upper words of the odd lanes and
// the shifted upper words of the even lanes blend into the 16 offsets in
// pixel order; less their group's lowest offset they index its window, and
// each group's shuffled bytes are blended into place.
template <int G>
__attribute__((target("sse4.1,ssse3"))) void RowWindows(const Block& map, std::uint8_t* row, const RowSetup& setup) {
  static_assert(G == 16 || G == 8 || G == 4);
  constexpr int kGroups = 16 / G;
  __m128i even0 = Positions(setup, 0, 2, 4, 6);
  __m128i even1 = Positions(setup, 8, 10, 12, 14);
  __m128i odd0 = Positions(setup, 1, 3, 5, 7);
  __m128i odd1 = Positions(setup, 9, 11, 13, 15);
  const std::uint32_t groupStride = G * setup.step;
  const __m128i stride = _mm_set1_epi32(static_cast<int>(16 * setup.step));
  std::uint32_t lowest = WindowLowest(setup, 0);
  for (int p = 0; p < kFrameWidth; p += 16) {
    std::uint32_t base[kGroups];
    bool inBlock = true;
    for (int g = 0; g < kGroups; ++g) {
      base[g] = (lowest + static_cast<std::uint32_t>(g) * groupStride) >> 16;
      inBlock = inBlock && base[g] <= kWindowLastBase;
    }
    if (inBlock) {
      const __m128i offsets0 = _mm_blend_epi16(_mm_srli_epi32(even0, 16), odd0, 0xAA);
      const __m128i offsets1 = _mm_blend_epi16(_mm_srli_epi32(even1, 16), odd1, 0xAA);
      // Each offset's group base, as words.
      __m128i bases0;
      __m128i bases1;
      if constexpr (G == 16) {
        bases0 = bases1 = _mm_set1_epi16(static_cast<short>(base[0]));
      } else if constexpr (G == 8) {
        bases0 = _mm_set1_epi16(static_cast<short>(base[0]));
        bases1 = _mm_set1_epi16(static_cast<short>(base[1]));
      } else {
        bases0 = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(base[0])),
                                    _mm_set1_epi16(static_cast<short>(base[1])));
        bases1 = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(base[2])),
                                    _mm_set1_epi16(static_cast<short>(base[3])));
      }
      const __m128i index = _mm_packus_epi16(_mm_sub_epi16(offsets0, bases0), _mm_sub_epi16(offsets1, bases1));
      __m128i pixels = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(map.data() + base[0])), index);
      if constexpr (G == 8) {
        const __m128i second =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(map.data() + base[1])), index);
        pixels = _mm_blend_epi16(pixels, second, 0xF0);
      } else if constexpr (G == 4) {
        const __m128i second =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(map.data() + base[1])), index);
        const __m128i third =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(map.data() + base[2])), index);
        const __m128i fourth =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(map.data() + base[3])), index);
        pixels = _mm_blend_epi16(_mm_blend_epi16(_mm_blend_epi16(pixels, second, 0x0C), third, 0x30), fourth, 0xC0);
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + p), pixels);
    } else {
      RenderPixels(map, row, setup, p, 16);
    }
    even0 = _mm_add_epi32(even0, stride);
    even1 = _mm_add_epi32(even1, stride);
    odd0 = _mm_add_epi32(odd0, stride);
    odd1 = _mm_add_epi32(odd1, stride);
    lowest += 16 * setup.step;
  }
}

}  // namespace

void RenderPlaneSse2Scalar(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight) {
  RenderRows<RowSse2Scalar>(map, frame, eyeX, eyeY, eyeHeight);
}

void RowSse41Window(const Block& map, std::uint8_t* row, const RowSetup& setup, int groupPixels) {
  if (groupPixels == 16) {
    RowWindows<16>(map, row, setup);
  } else if (groupPixels == 8) {
    RowWindows<8>(map, row, setup);
  } else {
    RowWindows<4>(map, row, setup);
  }
}

namespace {

// The widest window the row's step allows, or four scalar streams.
void RowSse41WindowOrStreams(const Block& map, std::uint8_t* out, const RowSetup& setup) {
  const int groupPixels = WindowGroupPixels(setup.step);
  if (groupPixels != 0) {
    RowSse41Window(map, out, setup, groupPixels);
  } else {
    RenderRowStreams<4>(map, out, setup);
  }
}

}  // namespace

void RenderPlaneSse41Window(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight) {
  RenderRows<RowSse41WindowOrStreams>(map, frame, eyeX, eyeY, eyeHeight);
}

}  // namespace cloudplane

#endif
