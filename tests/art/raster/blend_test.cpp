#include "art/raster/blend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace korvane::testing {
namespace {

// A premultiplied pixel: no channel above its alpha.
uint32_t premultiplied_pixel(std::mt19937& rng) {
  const uint32_t a = std::uniform_int_distribution<uint32_t>(0, 255)(rng);
  const auto channel = [&] { return std::uniform_int_distribution<uint32_t>(0, a)(rng); };
  return a << 24 | channel() << 16 | channel() << 8 | channel();
}

// The row blends, whatever the processor's lanes, lay each pixel as over() does: rows of every
// length up to a few lanes and their tails, at an offset that leaves them unaligned, with clear
// and opaque sources among the translucent ones.
TEST(OverRow, BlendsEachPixelAsOverDoes) {
  std::mt19937 rng(7);
  for (int n = 0; n <= 40; ++n) {
    std::vector<uint32_t> src(static_cast<size_t>(n) + 1), dst(static_cast<size_t>(n) + 1);
    for (size_t i = 0; i < src.size(); ++i) {
      src[i] = i % 5 == 0   ? 0
               : i % 7 == 0 ? (premultiplied_pixel(rng) | 0xff000000U)
                            : premultiplied_pixel(rng);
      dst[i] = premultiplied_pixel(rng);
    }
    std::vector<uint32_t> want = dst;
    for (int i = 0; i < n; ++i)
      want[static_cast<size_t>(i) + 1] =
          raster::over(dst[static_cast<size_t>(i) + 1], src[static_cast<size_t>(i) + 1]);
    raster::over_row(dst.data() + 1, src.data() + 1, n);
    EXPECT_EQ(dst, want) << "row of " << n;
  }
}

// The inside of a fill of one colour, opaque, translucent or clear, over rows of every length up
// to a few lanes: each pixel as over() lays that colour.
TEST(OverSolid, BlendsEachPixelAsOverDoes) {
  std::mt19937 rng(11);
  for (int n = 0; n <= 40; ++n) {
    const uint32_t s = n % 3 == 0   ? (premultiplied_pixel(rng) | 0xff000000U)
                       : n % 7 == 0 ? 0
                                    : premultiplied_pixel(rng);
    std::vector<uint32_t> dst(static_cast<size_t>(n) + 1);
    for (uint32_t& p : dst) p = premultiplied_pixel(rng);
    std::vector<uint32_t> want = dst;
    for (size_t i = 1; i < want.size(); ++i) want[i] = raster::over(dst[i], s);
    raster::over_solid(dst.data() + 1, s, n);
    EXPECT_EQ(dst, want) << "row of " << n << ", colour " << std::hex << s;
  }
}

}  // namespace
}  // namespace korvane::testing
