// The program's one pseudo-random generator: uniform whole numbers 0..n.
#pragma once

#include <cstdint>
#include <random>

namespace brontavel {

struct RandomGenerator {
  std::mt19937 engine;
  bool seeded = false;
};

void SeedRandom(RandomGenerator& generator, uint32_t seed);

// Uniform in 0..n inclusive; 0 for n <= 0. The first call seeds from clockMilliseconds
// unless SeedRandom ran before. Our own mapping of the engine's output, so a seed gives
// the same sequence with any standard library.
int Random(RandomGenerator& generator, uint32_t clockMilliseconds, int n);

}  // namespace brontavel
