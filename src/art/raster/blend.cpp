#include "art/raster/blend.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace korvane::raster {

#ifdef __SSE2__
namespace {

// Four pixels times their own factors (ia: each pixel's factor in both 16-bit halves of its lane),
// in 16-bit lanes, rounded as byte_mul rounds: x × a and its rounding terms stay below 2^16.
__m128i byte_mul4(__m128i px, __m128i ia) {
  const __m128i rb_mask = _mm_set1_epi32(0x00ff00ff), half = _mm_set1_epi16(0x80);
  __m128i rb = _mm_mullo_epi16(_mm_and_si128(px, rb_mask), ia);
  __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(px, 8), ia);
  rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half), 8);
  ag = _mm_andnot_si128(rb_mask, _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half));
  return _mm_or_si128(rb, ag);
}

}  // namespace
#endif

namespace {

// over_row four pixels at a time where the processor has SSE2, then one by one.
void over_row_by_four(uint32_t* d, const uint32_t* s, int n) {
  int i = 0;
#ifdef __SSE2__
  const __m128i full = _mm_set1_epi32(255);
  for (; i + 4 <= n; i += 4) {
    const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i ia = _mm_sub_epi32(full, _mm_srli_epi32(src, 24));
    ia = _mm_or_si128(ia, _mm_slli_epi32(ia, 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi32(src, byte_mul4(dst, ia)));
  }
#endif
  for (; i < n; ++i) d[i] = raster::over(d[i], s[i]);
}

}  // namespace

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KORVANE_OVER_ROW_AVX2 1
#include <immintrin.h>

namespace {

// over_row eight pixels at a time, for the processors that have them: the same arithmetic as
// byte_mul4, in twice the lanes. The rest of the row goes four at a time, so that a test of short
// rows covers both widths on such a processor.
__attribute__((target("avx2"))) void over_row_avx2(uint32_t* d, const uint32_t* s, int n) {
  const __m256i full = _mm256_set1_epi32(255), rb_mask = _mm256_set1_epi32(0x00ff00ff),
                half = _mm256_set1_epi16(0x80);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    __m256i ia = _mm256_sub_epi32(full, _mm256_srli_epi32(src, 24));
    ia = _mm256_or_si256(ia, _mm256_slli_epi32(ia, 16));
    __m256i rb = _mm256_mullo_epi16(_mm256_and_si256(dst, rb_mask), ia);
    __m256i ag = _mm256_mullo_epi16(_mm256_srli_epi16(dst, 8), ia);
    rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), half), 8);
    ag = _mm256_andnot_si256(rb_mask, _mm256_add_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), half));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_add_epi32(src, _mm256_or_si256(rb, ag)));
  }
  over_row_by_four(d + i, s + i, n - i);
}

}  // namespace
#endif

void over_row(uint32_t* d, const uint32_t* s, int n) {
#ifdef KORVANE_OVER_ROW_AVX2
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  if (avx2) return over_row_avx2(d, s, n);
#endif
  over_row_by_four(d, s, n);
}

void fill_row(uint32_t* d, uint32_t s, int n) {
  int i = 0;
#ifdef __SSE2__
  const __m128i v = _mm_set1_epi32(static_cast<int>(s));
  for (; i + 16 <= n; i += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 12), v);
  }
  for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
#endif
  for (; i < n; ++i) d[i] = s;
}

void over_solid(uint32_t* d, uint32_t s, int n) {
  const uint32_t keep = 255 - (s >> 24);
  if (keep == 0) return fill_row(d, s, n);
  int i = 0;
#ifdef __SSE2__
  const __m128i src = _mm_set1_epi32(static_cast<int>(s)), ia = _mm_set1_epi16(static_cast<short>(keep));
  for (; i + 4 <= n; i += 4) {
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi32(src, byte_mul4(dst, ia)));
  }
#endif
  for (; i < n; ++i) d[i] = s + byte_mul(d[i], keep);
}

}  // namespace korvane::raster
