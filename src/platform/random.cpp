/*
 * Scales each 32-bit draw to 0..n by multiplying and shifting: for n = 9, a draw of 2^31 gives 5.
 */
#include "platform/random.h"

namespace brontavel {

void SeedRandom(RandomGenerator& generator, uint32_t seed) {
  generator.engine.seed(seed);
  generator.seeded = true;
}

int Random(RandomGenerator& generator, uint32_t clockMilliseconds, int n) {
  if (!generator.seeded) SeedRandom(generator, clockMilliseconds);
  const uint64_t draw = generator.engine();
  // Tested after the draw, so such calls still advance the sequence.
  if (n <= 0) return 0;
  const uint64_t range = static_cast<uint64_t>(n) + 1;
  return static_cast<int>((draw * range) >> 32);
}

}  // namespace brontavel
