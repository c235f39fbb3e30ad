#include "art/raster/blend.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace korvane::raster {

void over_row(uint32_t* d, const uint32_t* s, int n) {
  int i = 0;
#ifdef __SSE2__
  // Four pixels at a time in 16-bit lanes, rounded as byte_mul rounds: x × (255 − a) and its
  // rounding terms stay below 2^16.
  const __m128i rb_mask = _mm_set1_epi32(0x00ff00ff), half = _mm_set1_epi16(0x80), full = _mm_set1_epi32(255);
  for (; i + 4 <= n; i += 4) {
    const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i ia = _mm_sub_epi32(full, _mm_srli_epi32(src, 24));
    ia = _mm_or_si128(ia, _mm_slli_epi32(ia, 16));
    __m128i rb = _mm_mullo_epi16(_mm_and_si128(dst, rb_mask), ia);
    __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(dst, 8), ia);
    rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half), 8);
    ag = _mm_andnot_si128(rb_mask, _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi32(src, _mm_or_si128(rb, ag)));
  }
#endif
  for (; i < n; ++i) d[i] = raster::over(d[i], s[i]);
}

}  // namespace korvane::raster
