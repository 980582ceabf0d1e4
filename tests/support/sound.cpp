// Measures of a sound that tests check music against.
#include "support/sound.h"

#include <cmath>

namespace brontavel::test {

double Loudness(const std::vector<double>& mono) {
  double sum = 0;
  for (double x : mono) sum += x * x;
  return mono.empty() ? 0 : std::sqrt(sum / mono.size());
}

}  // namespace brontavel::test
