// The one little-endian reader and writer of slot fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace brontavel {

int32_t readInt32(const uint8_t* p);
inline uint32_t readUint32(const uint8_t* p) { return static_cast<uint32_t>(readInt32(p)); }
inline uint16_t readUint16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
float readFloat(const uint8_t* p);
void writeInt32(uint8_t* p, int32_t value);
void writeFloat(uint8_t* p, float value);

// A colour as slots hold it: r + g*256 + b*65536.
inline uint32_t readColour(const uint8_t* p) { return static_cast<uint32_t>(readInt32(p)); }

// The only conversion from the slot colour encoding to the renderer's 0x00RRGGBB pixels.
inline uint32_t pixelFromColour(uint32_t colour) {
  const uint32_t r = colour & 255, g = (colour >> 8) & 255, b = (colour >> 16) & 255;
  return (r << 16) | (g << 8) | b;
}
inline uint32_t colourFromPixel(uint32_t pixel) {
  const uint32_t r = (pixel >> 16) & 255, g = (pixel >> 8) & 255, b = pixel & 255;
  return r | (g << 8) | (b << 16);
}

// A NUL-terminated text inside a field of fixed width; a field without NUL is read to its end.
std::string readText(const uint8_t* p, size_t width);

}  // namespace brontavel
