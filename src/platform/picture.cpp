// Picks the decoder by the first bytes of the data, never by a file name.
#include <cstring>

#include "platform/picture.h"

namespace brontavel {

bool DecodePicture(const uint8_t* data, size_t size, Surface& out) {
  if (data == nullptr || size < 4) return false;
  static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0) return DecodePng(data, size, out);
  if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return DecodeJpeg(data, size, out);
  if (std::memcmp(data, "GIF8", 4) == 0) return DecodeGif(data, size, out);
  if (data[0] == 'B' && data[1] == 'M') return DecodeBmp(data, size, out);
  return false;
}

}  // namespace brontavel
