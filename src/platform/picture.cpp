// Picks the decoder by the first bytes of the data, never by a file name; and says why a
// picture was refused.
#include <cstdlib>
#include <cstring>

#include "platform/fields.h"
#include "platform/picture.h"

namespace brontavel {
namespace {

uint32_t bigEndian16(const uint8_t* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); }
uint32_t bigEndian32(const uint8_t* p) { return bigEndian16(p) << 16 | bigEndian16(p + 2); }

// The size a picture's header claims, before any pixel is read; false when the header does
// not say or is cut short.
bool ClaimedSize(const uint8_t* data, size_t size, int64_t& width, int64_t& height) {
  if (size >= 24 && data[0] == 0x89 && std::memcmp(data + 12, "IHDR", 4) == 0) {
    width = bigEndian32(data + 16), height = bigEndian32(data + 20);
    return true;
  }
  if (size >= 10 && std::memcmp(data, "GIF8", 4) == 0) {
    width = readUint16(data + 6), height = readUint16(data + 8);
    return true;
  }
  if (size >= 26 && data[0] == 'B' && data[1] == 'M') {
    const bool core = readInt32(data + 14) == 12;  // the old header with 16-bit sides
    width = core ? readUint16(data + 18) : std::abs(int64_t{readInt32(data + 18)});
    height = core ? readUint16(data + 20) : std::abs(int64_t{readInt32(data + 22)});
    return true;
  }
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  // JPEG: segments up to the frame header (SOF0 to SOF15 but DHT, JPG and DAC).
  for (size_t at = 2; at + 9 <= size && data[at] == 0xFF;) {
    const uint8_t marker = data[at + 1];
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      height = bigEndian16(data + at + 5), width = bigEndian16(data + at + 7);
      return true;
    }
    at += 2 + bigEndian16(data + at + 2);
  }
  return false;
}

}  // namespace

std::string WhyPictureIsRefused(const uint8_t* data, size_t size) {
  int64_t width = 0, height = 0;
  if (data && ClaimedSize(data, size, width, height) && width > 0 && height > 0 &&
      !DecodedPictureSizeAllowed(width, height)) {
    return "is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than a " +
           "picture may have (" + std::to_string(kMaxDecodedPixels) + " pixels, such as 4096 x 4096, " +
           "and at most " + std::to_string(kMaxPictureSide) + " on a side)";
  }
  return "is not a picture that decodes (BMP, PNG, JPEG or GIF)";
}

namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool isPng(const uint8_t* data, size_t size) { return size >= 8 && std::memcmp(data, kPngSignature, 8) == 0; }

}  // namespace

bool DecodePictureOpacity(const uint8_t* data, size_t size, Surface& out, std::vector<uint8_t>& opacity) {
  if (data != nullptr && isPng(data, size)) return DecodePngOpacity(data, size, out, opacity);
  if (data != nullptr && size >= 4 && std::memcmp(data, "GIF8", 4) == 0) return DecodeGifOpacity(data, size, out, opacity);
  opacity.clear();
  return DecodePicture(data, size, out);
}

bool DecodePicture(const uint8_t* data, size_t size, Surface& out) {
  if (data == nullptr || size < 4) return false;
  if (isPng(data, size)) return DecodePng(data, size, out);
  if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return DecodeJpeg(data, size, out);
  if (std::memcmp(data, "GIF8", 4) == 0) return DecodeGif(data, size, out);
  if (data[0] == 'B' && data[1] == 'M') return DecodeBmp(data, size, out);
  return false;
}

}  // namespace brontavel
