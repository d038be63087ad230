/*
 * A process-wide generator whose four state words are advanced by Next, the source of every draw.
 * Range and Value each scale one Next result, so the order and number of calls decide what later
 * callers get. Without a Seed call, each run starts from the same fixed state.
 */
#include "engine/core/Random.h"

namespace ht {
namespace {

// xoshiro256** seeded through splitmix64.
struct State {
  // The words must not all be zero, or Next would return zero for ever.
  uint64_t s[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 1};
};

State& Rng() {
  static State state;
  return state;
}

// Advances x through the reference, so the four calls in Seed give four different words, even for
// seed 0.
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

__extension__ typedef unsigned __int128 U128;

// k must be 1 to 63; at 0 the right shift would be by 64, which is undefined.
uint64_t Rotl(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

}  // namespace

void Random::Seed(uint64_t seed) {
  State& st = Rng();
  for (uint64_t& v : st.s) v = SplitMix(seed);
}

uint64_t Random::Next() {
  uint64_t* s = Rng().s;
  const uint64_t result = Rotl(s[1] * 5, 7) * 9;
  // Taken before s[1] is changed below; the order of these steps defines the sequence.
  const uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
  // Returns without drawing, so an empty range leaves the sequence where it was.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Subtracts in 64 bits because the full int range does not fit an int. The draw is then scaled
  // by span / 2^64: with span 6, a draw of 2^63 gives 3.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Multiply-shift keeps the draw unbiased enough for spans this small and is portable.
  const uint64_t r = static_cast<uint64_t>((static_cast<U128>(Next()) * span) >> 64);
  return static_cast<int>(minInclusive + static_cast<int64_t>(r));
}

float Random::Value() {
  // 24 random bits over 2^24 - 1 so both ends are reachable.
  return static_cast<float>(Next() >> 40) / 16777215.0f;
}

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * Value();
}

}  // namespace ht
