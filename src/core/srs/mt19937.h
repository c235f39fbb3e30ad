#pragma once

#include <array>
#include <cstdint>

namespace korvane::srs {

// The reference Mersenne Twister of Matsumoto and Nishimura, seeded with its own init_by_array
// procedure (std::mt19937 seeds differently), so that interval fuzz draws the same days as the
// published generator does for the same key.
class Mt19937 {
 public:
  // init_by_array over the one-word key {key}.
  explicit Mt19937(uint32_t key);

  // genrand_int32: the next 32-bit output.
  uint32_t next();

  // genrand_res53: a real in [0, 1) made of 53 random bits.
  double real();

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

}  // namespace korvane::srs
