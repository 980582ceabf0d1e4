// The sine and cosine the engine draws with, the same on every system. The C libraries'
// float functions differ in the last bit of some results; their double functions are
// accurate far within a float's last bit, so a double result rounded to float is the
// correctly rounded float, whichever library computed it.
#pragma once

#include <cmath>

namespace brontavel {

inline float Sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
inline float Cos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }

}  // namespace brontavel
