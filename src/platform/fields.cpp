/*
 * Converts 32-bit integers, floats and fixed-width text to and from bytes, putting integers
 * together by shifts so that neither the machine's byte order nor the alignment of p matters.
 * Floats travel through the integer functions as bit patterns. No length is passed for numbers, so
 * the caller must provide four accessible bytes.
 */
#include "platform/fields.h"

#include <cstring>

namespace brontavel {

int32_t readInt32(const uint8_t* p) {
  // Each byte is widened to unsigned first, because shifting a promoted int left by 24 could reach
  // its sign bit.
  const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(v);
}

float readFloat(const uint8_t* p) {
  const uint32_t bits = static_cast<uint32_t>(readInt32(p));
  float value;
  // Copying the bytes keeps the exact bit pattern without breaking the aliasing rules.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void writeInt32(uint8_t* p, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

void writeFloat(uint8_t* p, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  writeInt32(p, static_cast<int32_t>(bits));
}

std::string readText(const uint8_t* p, size_t width) {
  const void* nul = std::memchr(p, 0, width);
  const size_t length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - p) : width;
  return std::string(reinterpret_cast<const char*>(p), length);
}

}  // namespace brontavel
