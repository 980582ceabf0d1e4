// Measures of a sound that tests check music against, over mono samples (left + right).
#pragma once

#include <cstdint>
#include <vector>

namespace brontavel::test {

// The root mean square of the samples; 0 for none.
double Loudness(const std::vector<double>& mono);

// Left + right of each frame of a 44.1 kHz stereo 16-bit WAV as the renderer writes it (a
// 44-byte header); none when the bytes are no RIFF file.
std::vector<double> MonoSamples(const std::vector<uint8_t>& wav);

}  // namespace brontavel::test
