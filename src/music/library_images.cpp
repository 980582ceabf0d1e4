#include "music/library_images.h"

namespace brontavel {
namespace {

// Where an image's CheckSum lies: after the signature, the file header and 64 bytes of the
// optional header that e_lfanew (at 0x3C) points to.
size_t ChecksumOffset(const uint8_t* image) {
  return (image[0x3C] | image[0x3D] << 8 | image[0x3E] << 16 | size_t{image[0x3F]} << 24) + 88;
}

}  // namespace

bool HoldsLibraryImage(const uint8_t* slot, size_t size, const LibraryImage& image) {
  if (!slot || size < image.size || image.size < 0x40) return false;
  const size_t checksum = ChecksumOffset(image.bytes);
  for (size_t i = 0; i < image.size; ++i) {
    if (slot[i] != image.bytes[i] && (i < checksum || i >= checksum + 4)) return false;
  }
  for (size_t i = image.size; i < size; ++i) {
    if (slot[i] != 0) return false;
  }
  return true;
}

}  // namespace brontavel
