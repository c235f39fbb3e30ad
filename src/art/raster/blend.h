#pragma once

// Premultiplied ARGB32 arithmetic, rounded as Qt's raster engine rounds it, for the places that
// lay pixels by hand.

#include <cstdint>

namespace korvane::raster {

// Each channel of x times a / 255.
inline uint32_t byte_mul(uint32_t x, uint32_t a) {
  uint32_t t = (x & 0xff00ffU) * a;
  t = ((t + ((t >> 8) & 0xff00ffU) + 0x800080U) >> 8) & 0xff00ffU;
  x = ((x >> 8) & 0xff00ffU) * a;
  x = (x + ((x >> 8) & 0xff00ffU) + 0x800080U) & 0xff00ff00U;
  return x | t;
}

// The premultiplied colour s laid source-over on d.
inline uint32_t over(uint32_t d, uint32_t s) {
  return s + byte_mul(d, 255 - (s >> 24));
}

// Source-over of n premultiplied pixels `s` onto `d`, as over() does each (and as the raster
// engine blends a picture): a kept picture laid by hand in whole rows.
void over_row(uint32_t* d, const uint32_t* s, int n);

// n pixels `d` set to the colour s.
void fill_row(uint32_t* d, uint32_t s, int n);

// Source-over of the one premultiplied colour s onto n pixels `d`, as over() does each: the inside
// of a translucent fill.
void over_solid(uint32_t* d, uint32_t s, int n);

}  // namespace korvane::raster
