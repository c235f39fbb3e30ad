#include <gtest/gtest.h>

#include <array>

#include "core/random/mt19937.h"

namespace korvane {
namespace {

// Expected draws come from the reference generator of a general-purpose language runtime
// (init_by_array over the key, 53-bit reals, integers by rejection over the top bits).

TEST(SeededDraws, MatchTheReferenceGenerator) {
  Mt19937 first(11);
  EXPECT_DOUBLE_EQ(first.real(), 0.4523795535098186);

  Mt19937 grain(11);
  EXPECT_EQ(grain.randint(10, 34), 24);
  EXPECT_DOUBLE_EQ(grain.uniform(0.8, 1.9), 1.7523165137749137);

  // One of each draw in turn, so that each consumes exactly the outputs the reference does.
  Mt19937 mixed(7);
  EXPECT_EQ(mixed.randrange(5), 2U);
  EXPECT_EQ(mixed.randrange(1000000), 993908U);
  constexpr std::array<int, 4> veins{0, 1, 1, 2};
  EXPECT_EQ(mixed.choice(veins), 1);
  EXPECT_EQ(mixed.randint(3, 8), 6);
  EXPECT_DOUBLE_EQ(mixed.uniform(-14, 14), 4.226165245115904);
  EXPECT_EQ(mixed.below(72), 9U);
}

TEST(SeededDraws, BelowOneIsAlwaysZeroAndTakesOneOutput) {
  Mt19937 a(3), b(3);
  EXPECT_EQ(a.below(1), 0U);
  b.next();
  EXPECT_EQ(a.next(), b.next());
}

}  // namespace
}  // namespace korvane
