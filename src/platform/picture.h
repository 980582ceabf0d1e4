// Pictures from slot data and files: decoding (BMP ours; PNG, JPEG, GIF through their
// libraries), smooth resizing, BMP and PNG writing. Slot data is outside input: every decoder
// checks sizes before it reads and gives up rather than guess.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace brontavel {

// Largest surface made from a picture or a screen, per side and in total.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPicturePixels = 64 * 1024 * 1024;

// BMP, PNG, JPEG or GIF (first frame) by content, not by name. False (and out untouched) when
// the bytes do not decode. Alpha is dropped: pixels keep their colour.
bool DecodePicture(const uint8_t* data, size_t size, Surface& out);

// Smooth resize: area averaging when shrinking, bilinear when growing (per axis).
Surface ResizeSmooth(const Surface& source, int width, int height);

// An uncompressed 24-bit bottom-up BMP file of the surface.
std::vector<uint8_t> EncodeBmp(const Surface& surface);

// The surface as an 8-bit RGB PNG; empty when it has no pixels or is too large.
std::vector<uint8_t> EncodePng(const Surface& surface);
// Writes a PNG (8-bit RGB) through libpng, atomically: a temporary file in the same folder
// renamed over the target, so no half-written file is left behind. False on failure.
bool WritePngFile(const std::string& path, const Surface& surface);
bool ReadPngFile(const std::string& path, Surface& out);

// The single decoders behind DecodePicture; each leaves out untouched on failure.
bool DecodeBmp(const uint8_t* data, size_t size, Surface& out);
bool DecodePng(const uint8_t* data, size_t size, Surface& out);
bool DecodeJpeg(const uint8_t* data, size_t size, Surface& out);
bool DecodeGif(const uint8_t* data, size_t size, Surface& out);

// A picture with its opacity beside it, one byte a pixel (0 transparent, 255 opaque): a PNG's
// alpha channel or transparent colour, a GIF's transparent index. opacity is empty when the
// picture has none, as for a BMP or a JPEG.
bool DecodePictureOpacity(const uint8_t* data, size_t size, Surface& out, std::vector<uint8_t>& opacity);
bool DecodePngOpacity(const uint8_t* data, size_t size, Surface& out, std::vector<uint8_t>& opacity);
bool DecodeGifOpacity(const uint8_t* data, size_t size, Surface& out, std::vector<uint8_t>& opacity);

// True when a surface of this size may be made at all.
inline bool PictureSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

// Largest picture a decoder makes from slot data or a file. Every use of a picture (a font, a
// logo, a background, a texture, a skin) shows it on a screen a few thousand pixels wide, so
// 16 M pixels (4096 x 4096, 64 MB as 32-bit pixels) is more than any of them can show. The cap
// is what keeps a small file that claims a vast size (761 bytes of run-length code can claim
// 60 M pixels) from making the player allocate and fill hundreds of megabytes.
inline constexpr int64_t kMaxDecodedPixels = 16 * 1024 * 1024;

// Why DecodePicture refused these bytes, for a message after the file's name: "is 5000 x 5000
// pixels, more than a picture may have (...)" when the header claims a size over the cap,
// else "is not a picture that decodes (...)".
std::string WhyPictureIsRefused(const uint8_t* data, size_t size);

// True when a decoder may allocate a picture of this size; checked before any pixel is.
inline bool DecodedPictureSizeAllowed(int64_t width, int64_t height) {
  return PictureSizeAllowed(width, height) && width * height <= kMaxDecodedPixels;
}

}  // namespace brontavel
