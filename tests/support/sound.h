// Measures of a sound that tests check music against, over mono samples (left + right).
#pragma once

#include <vector>

namespace brontavel::test {

// The root mean square of the samples; 0 for none.
double Loudness(const std::vector<double>& mono);

}  // namespace brontavel::test
