// Measures of a sound that tests check music against.
#include "support/sound.h"

#include <cmath>
#include <cstring>

namespace brontavel::test {

// The root of the mean square: 3 and -4 give about 3.54, and no samples give 0.
double Loudness(const std::vector<double>& mono) {
  double sum = 0;
  for (double x : mono) sum += x * x;
  return mono.empty() ? 0 : std::sqrt(sum / mono.size());
}

std::vector<double> MonoSamples(const std::vector<uint8_t>& wav) {
  std::vector<double> mono;
  if (wav.size() < 44 || std::memcmp(wav.data(), "RIFF", 4) != 0) return mono;
  // Starts behind a 44-byte header and takes 4 bytes per stereo pair; an incomplete last pair is
  // dropped.
  for (size_t at = 44; at + 4 <= wav.size(); at += 4) {
    const auto left = static_cast<int16_t>(wav[at] | (wav[at + 1] << 8));
    const auto right = static_cast<int16_t>(wav[at + 2] | (wav[at + 3] << 8));
    // The sum is not halved: 30000 on both sides gives 60000.
    mono.push_back(left + right);
  }
  return mono;
}

}  // namespace brontavel::test
