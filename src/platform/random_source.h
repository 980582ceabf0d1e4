// The system's source of unpredictable bytes, for secrets (a token), never for the demo's
// own random numbers, which come from the seeded generator in random.h.
#pragma once

#include <cstddef>
#include <string>

namespace brontavel {

// Fills the buffer; false with the reason in error when the system gives no such bytes.
bool FillRandomBytes(unsigned char* bytes, size_t count, std::string& error);

}  // namespace brontavel
