#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvane {

// The reference Mersenne Twister of Matsumoto and Nishimura, seeded with its own init_by_array
// procedure (std::mt19937 seeds differently), so that interval fuzz, the page backgrounds and the
// zen garden draw the same numbers as the published generator does for the same key. One generator
// for every seeded draw of the program.
class Mt19937 {
 public:
  // init_by_array over the one-word key {key}.
  explicit Mt19937(uint32_t key);

  // genrand_int32: the next 32-bit output.
  uint32_t next();

  // genrand_res53: a real in [0, 1) made of 53 random bits.
  double real();
  // lo + (hi − lo) × real(): one real draw.
  double uniform(double lo, double hi) { return lo + (hi - lo) * real(); }

  // A whole number below bound (bound ≥ 1): the top bits of one output, as many as the bound's bit
  // length, drawn again while they reach the bound.
  uint32_t below(uint32_t bound);
  // below(bound), for the draws written as a range.
  uint32_t randrange(uint32_t bound) { return below(bound); }
  // A whole number from lo to hi, both included.
  int64_t randint(int64_t lo, int64_t hi) { return integer(lo, hi); }
  // One element of a non-empty sequence, each equally likely.
  template <class Seq>
  const auto& choice(const Seq& seq) {
    return seq[below(static_cast<uint32_t>(std::size(seq)))];
  }

  // A whole number from lowest to highest, both included: the top bits of successive outputs,
  // as many as the count of candidates needs, drawn again until they fall below that count.
  int64_t integer(int64_t lowest, int64_t highest);

  // getrandbits(k) for 0 < k <= 64: full words from the least significant end, the last one
  // shifted down to the bits still wanted.
  uint64_t bits(int k);

 private:
  static constexpr int N = 624;
  std::array<uint32_t, N> mt_;
  int index_ = N;  // next word to regenerate and hand out; N means a new round begins
};

}  // namespace korvane
