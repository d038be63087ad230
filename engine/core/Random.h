#pragma once

#include <cstdint>

namespace ht {

// The game's one random source. Its own generator and mapping (not <random>'s
// distributions) so a seed gives the same draws on every standard library.
class Random {
 public:
  static void Seed(uint64_t seed);
  // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  static float Value();  // [0, 1]
  static uint64_t Next();
};

}  // namespace ht
