#include "core/random/mt19937.h"

#include <bit>

namespace korvane {

namespace {

constexpr int N = 624;
constexpr int M = 397;
constexpr uint32_t MATRIX_A = 0x9908b0dfU;
constexpr uint32_t UPPER_MASK = 0x80000000U;
constexpr uint32_t LOWER_MASK = 0x7fffffffU;

// init_by_array always starts from init_genrand(19650218): computed once.
constexpr std::array<uint32_t, N> base_state() {
  std::array<uint32_t, N> mt{};
  mt[0] = 19650218U;
  for (int i = 1; i < N; ++i)
    mt[i] = 1812433253U * (mt[i - 1] ^ (mt[i - 1] >> 30)) + static_cast<uint32_t>(i);
  return mt;
}

constexpr std::array<uint32_t, N> BASE = base_state();

}  // namespace

Mt19937::Mt19937(uint32_t key) : mt_(BASE) {
  // init_by_array with a key of length 1: j stays 0 throughout.
  int i = 1;
  for (int k = N; k > 0; --k) {
    mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1664525U)) + key;
    if (++i >= N) {
      mt_[0] = mt_[N - 1];
      i = 1;
    }
  }
  for (int k = N - 1; k > 0; --k) {
    mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1566083941U)) - static_cast<uint32_t>(i);
    if (++i >= N) {
      mt_[0] = mt_[N - 1];
      i = 1;
    }
  }
  mt_[0] = 0x80000000U;
  index_ = N;
}

uint32_t Mt19937::next() {
  // The reference regenerates all 624 words at once; word k only depends on words regenerated
  // before it, so regenerating it when it is needed gives the same outputs for a fraction of
  // the cost when only a few draws are taken.
  if (index_ >= N) index_ = 0;
  const int k = index_++;
  const int next_word = k + 1 == N ? 0 : k + 1;
  const int partner = k + M < N ? k + M : k + M - N;
  const uint32_t y = (mt_[k] & UPPER_MASK) | (mt_[next_word] & LOWER_MASK);
  mt_[k] = mt_[partner] ^ (y >> 1) ^ ((y & 1U) ? MATRIX_A : 0U);
  uint32_t out = mt_[k];
  out ^= (out >> 11);
  out ^= (out << 7) & 0x9d2c5680U;
  out ^= (out << 15) & 0xefc60000U;
  out ^= (out >> 18);
  return out;
}

double Mt19937::real() {
  const uint32_t a = next() >> 5;
  const uint32_t b = next() >> 6;
  return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

uint64_t Mt19937::bits(int k) {
  uint64_t out = 0;
  for (int shift = 0; k > 0; shift += 32, k -= 32) {
    uint64_t word = next();
    if (k < 32) word >>= (32 - k);
    out |= word << shift;
  }
  return out;
}

uint32_t Mt19937::below(uint32_t bound) {
  const int k = std::bit_width(bound);
  uint32_t r = next() >> (32 - k);
  while (r >= bound) r = next() >> (32 - k);
  return r;
}

int64_t Mt19937::integer(int64_t lowest, int64_t highest) {
  const uint64_t n = static_cast<uint64_t>(highest - lowest) + 1;
  const int k = std::bit_width(n);
  uint64_t r = bits(k);
  while (r >= n) r = bits(k);
  return lowest + static_cast<int64_t>(r);
}

}  // namespace korvane
