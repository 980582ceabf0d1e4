// Picture decoding, resizing and writing. Every input file is made here: BMP from hand-built
// bytes, PNG, JPEG and GIF through their libraries' encoders.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/fields.h"
#include "platform/picture.h"

namespace brontavel {
namespace {

using Bytes = std::vector<uint8_t>;
using Pixels = std::vector<uint32_t>;

// Pixels are 0x00RRGGBB throughout, with the top byte zero.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;

// Stores the low byte first, as BMP does. It overwrites bytes in place, so the buffer must already
// reach at + 2.
void put16(Bytes& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Describes a BMP for buildBmp. The defaults give an uncompressed 24-bit file with a 40-byte
// header, so a test names just the fields it is about. Nothing is checked for consistency, which
// lets tests describe broken files too.
struct BmpFile {
  // 12 is the old core header, 40 the usual one, 108 is V4 and 124 is V5.
  uint32_t headerSize = 40;
  int32_t width = 0;
  // A positive height stores the bottom row first, a negative one the top row first.
  int32_t height = 0;
  uint16_t bitsPerPixel = 24;
  // 0 is plain pixels, 1 is RLE8, 2 is RLE4 and 3 means that channel masks are given.
  uint32_t compression = 0;
  Pixels palette = {};  // 0x00RRGGBB
  std::vector<uint32_t> masks = {};  // red, green, blue
  Bytes pixelData = {};  // rows as stored, padding included
};

// Lays out file header, info header, masks, palette and pixels in that order, computing the
// offsets first. The numbers in the calls are byte offsets from the start of the file, whose own
// header takes the first 14 bytes.
Bytes buildBmp(const BmpFile& layout) {
  const bool core = layout.headerSize == 12;
  // A 40-byte header has its masks behind it, so they push the palette and pixels back: three
  // masks put the data at 14 + 40 + 12 = 66. Longer headers hold the masks inside themselves and
  // need no extra room.
  const size_t masksAfterHeader = layout.headerSize == 40 ? layout.masks.size() * 4 : 0;
  const size_t paletteStart = 14 + layout.headerSize + masksAfterHeader;
  // Core palettes have blue, green and red; the later ones add a fourth byte, left at zero here.
  const size_t entrySize = core ? 3 : 4;
  const size_t dataOffset = paletteStart + layout.palette.size() * entrySize;
  // Zero filling covers the header fields that are not set below.
  Bytes file(dataOffset, 0);
  file[0] = 'B';
  file[1] = 'M';
  writeInt32(file.data() + 2, static_cast<int32_t>(dataOffset + layout.pixelData.size()));
  writeInt32(file.data() + 10, static_cast<int32_t>(dataOffset));
  writeInt32(file.data() + 14, static_cast<int32_t>(layout.headerSize));
  // The core header has 16-bit sizes, so its later fields sit at other offsets than in the longer
  // headers.
  if (core) {
    put16(file, 18, layout.width);
    put16(file, 20, layout.height);
    put16(file, 22, 1);
    put16(file, 24, layout.bitsPerPixel);
  } else {
    writeInt32(file.data() + 18, layout.width);
    writeInt32(file.data() + 22, layout.height);
    put16(file, 26, 1);
    put16(file, 28, layout.bitsPerPixel);
    writeInt32(file.data() + 30, static_cast<int32_t>(layout.compression));
    writeInt32(file.data() + 46, static_cast<int32_t>(layout.palette.size()));
    for (size_t i = 0; i < layout.masks.size(); ++i) {
      // Offset 54 is 14 + 40. It serves both layouts: just behind a 40-byte header, or the mask
      // fields within a V4 or V5 one.
      writeInt32(file.data() + 54 + i * 4, static_cast<int32_t>(layout.masks[i]));
    }
  }
  for (size_t i = 0; i < layout.palette.size(); ++i) {
    uint8_t* entry = file.data() + paletteStart + i * entrySize;
    entry[0] = static_cast<uint8_t>(layout.palette[i]);
    entry[1] = static_cast<uint8_t>(layout.palette[i] >> 8);
    entry[2] = static_cast<uint8_t>(layout.palette[i] >> 16);
  }
  // The vector is exactly dataOffset long until now, so the pixels land where the header says they
  // start.
  file.insert(file.end(), layout.pixelData.begin(), layout.pixelData.end());
  return file;
}

// One file with the picture it must decode to; the BMP, PNG and GIF tables share it.
struct DecodeCase {
  const char* name;
  Bytes file;
  int width;
  int height;
  Pixels expected;  // top row first
};

// DecodePicture is not told the format and has to find it from the bytes. A failed assertion
// leaves this function only, so the caller's loop goes on to the next case, and the trace names
// the one that failed.
void expectDecodes(const DecodeCase& c) {
  SCOPED_TRACE(c.name);
  Surface picture;
  ASSERT_TRUE(DecodePicture(c.file.data(), c.file.size(), picture));
  ASSERT_EQ(picture.width, c.width);
  ASSERT_EQ(picture.height, c.height);
  EXPECT_EQ(picture.pixels, c.expected);
}

// Palette cases: at one bit, 0x40 holds the bits 010 for the bottom row and 0xA0 holds 101 for the
// top row; each row is padded to four bytes. In the 5-6-5 case, 0x8410 has red 16, green 32 and
// blue 16, which widen to 0x84, 0x82 and 0x84 since green has 63 steps and the others 31.
TEST(DecodeBmp, EveryDepthCompressionAndHeader) {
  // The first RLE8 case, from the bottom row up: (4, 1) is four reds; (0, 3) copies indices 2, 3,
  // 2 and skips a padding byte; (0, 2, 2, 0) moves two pixels right, and (1, 3) puts one blue
  // there. (0, 1) ends the picture, so the final 7, 7 is ignored. In RLE4, (4, 0x12) alternates
  // the two half bytes: 1, 2, 1, 2.
  const std::vector<DecodeCase> cases = {
      {"one bit, bottom-up, rows padded",
       buildBmp({.width = 3, .height = 2, .bitsPerPixel = 1, .palette = {kBlack, kWhite},
                 .pixelData = {0x40, 0, 0, 0, 0xA0, 0, 0, 0}}),
       3, 2, {kWhite, kBlack, kWhite, kBlack, kWhite, kBlack}},
      {"four bit",
       buildBmp({.width = 3, .height = 1, .bitsPerPixel = 4, .palette = {kRed, kGreen, kBlue},
                 .pixelData = {0x20, 0x10, 0, 0}}),
       3, 1, {kBlue, kRed, kGreen}},
      {"eight bit, top-down, index past the palette is black",
       buildBmp({.width = 2, .height = -2, .bitsPerPixel = 8, .palette = {kWhite, kRed, kGreen, kBlue},
                 .pixelData = {1, 9, 0, 0, 3, 0, 0, 0}}),
       2, 2, {kRed, kBlack, kBlue, kWhite}},
      {"sixteen bit, 5-5-5 without masks",
       buildBmp({.width = 2, .height = 1, .bitsPerPixel = 16, .pixelData = {0x00, 0x7C, 0x1F, 0x00}}),
       2, 1, {kRed, kBlue}},
      {"sixteen bit, 5-6-5 masks",
       buildBmp({.width = 2, .height = 1, .bitsPerPixel = 16, .compression = 3,
                 .masks = {0xF800, 0x07E0, 0x001F}, .pixelData = {0xE0, 0x07, 0x10, 0x84}}),
       2, 1, {kGreen, 0x848284}},
      {"twenty-four bit, bottom-up, rows padded",
       buildBmp({.width = 1, .height = 2, .pixelData = {0x56, 0x34, 0x12, 0, 0xEF, 0xCD, 0xAB, 0}}),
       1, 2, {0xABCDEF, 0x123456}},
      {"thirty-two bit, alpha dropped",
       buildBmp({.width = 1, .height = 1, .bitsPerPixel = 32, .pixelData = {0x33, 0x22, 0x11, 0x00}}),
       1, 1, {0x112233}},
      {"thirty-two bit masks in a V5 header",
       buildBmp({.headerSize = 124, .width = 1, .height = 1, .bitsPerPixel = 32, .compression = 3,
                 .masks = {0x000000FF, 0x0000FF00, 0x00FF0000}, .pixelData = {0x11, 0x22, 0x33, 0xFF}}),
       1, 1, {0x112233}},
      {"V4 header",
       buildBmp({.headerSize = 108, .width = 1, .height = 1, .pixelData = {1, 2, 3, 0}}),
       1, 1, {0x030201}},
      {"core header with three-byte palette",
       buildBmp({.headerSize = 12, .width = 2, .height = 1, .bitsPerPixel = 8, .palette = {kRed, kBlue},
                 .pixelData = {1, 0, 0, 0}}),
       2, 1, {kBlue, kRed}},
      {"RLE8: run, end of line, padded absolute run, delta, end of bitmap",
       buildBmp({.width = 4, .height = 3, .bitsPerPixel = 8, .compression = 1,
                 .palette = {kBlack, kRed, kGreen, kBlue},
                 .pixelData = {4, 1, 0, 0, 0, 3, 2, 3, 2, 0, 0, 0, 0, 2, 2, 0, 1, 3, 0, 1, 7, 7}}),
       4, 3, {kBlack, kBlack, kBlue, kBlack, kGreen, kBlue, kGreen, kBlack, kRed, kRed, kRed, kRed}},
      {"RLE4: alternating run and absolute run",
       buildBmp({.width = 7, .height = 1, .bitsPerPixel = 4, .compression = 2,
                 .palette = {kBlack, kRed, kGreen}, .pixelData = {4, 0x12, 0, 3, 0x21, 0x20, 0, 1}}),
       7, 1, {kRed, kGreen, kRed, kGreen, kGreen, kRed, kGreen}},
      {"RLE8 data that runs out leaves the rest black",
       buildBmp({.width = 2, .height = 2, .bitsPerPixel = 8, .compression = 1, .palette = {kBlack, kRed},
                 .pixelData = {2, 1, 0}}),
       2, 2, {kBlack, kBlack, kRed, kRed}},
      {"RLE8 runs past the row end are clipped",
       buildBmp({.width = 2, .height = 1, .bitsPerPixel = 8, .compression = 1, .palette = {kBlack, kRed},
                 .pixelData = {200, 1, 0, 1}}),
       2, 1, {kRed, kRed}},
  };
  for (const DecodeCase& c : cases) expectDecodes(c);
}

TEST(DecodeBmp, RejectsImpossibleHeaders) {
  const auto withSize = [](int32_t width, int32_t height) {
    // 64 bytes are plenty for the small sizes, so those files fail for the header field under test
    // and not for want of pixels.
    return buildBmp({.width = width, .height = height, .pixelData = Bytes(64, 0)});
  };
  Bytes badOffset = withSize(1, 1);
  // Offset 10 holds the data offset; the patches below change the depth at 28, the compression at
  // 30 and the header size at 14.
  writeInt32(badOffset.data() + 10, 100000);
  Bytes badDepth = withSize(1, 1);
  put16(badDepth, 28, 7);
  Bytes rleWithWrongDepth = withSize(1, 1);
  writeInt32(rleWithWrongDepth.data() + 30, 1);
  Bytes unknownHeader = withSize(1, 1);
  writeInt32(unknownHeader.data() + 14, 41);
  // The most negative height has no positive counterpart in 32 bits, so plainly negating it would
  // overflow. In the last case, rows of 12 bytes times 4 need 48 bytes, and 47 are given.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"zero width", withSize(0, 1)},
      {"zero height", withSize(1, 0)},
      {"too wide", withSize(kMaxPictureSide + 1, 1)},
      {"too many pixels", withSize(10000, 10000)},
      {"most negative height", withSize(1, INT32_MIN)},
      {"data offset past the end", badOffset},
      {"unknown depth", badDepth},
      {"run-length coding at 24 bits", rleWithWrongDepth},
      {"unknown header size", unknownHeader},
      {"pixels missing", buildBmp({.width = 4, .height = 4, .pixelData = Bytes(47, 0)})},
  };
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    Surface picture;
    EXPECT_FALSE(DecodePicture(file.data(), file.size(), picture));
  }
}

// A few hundred bytes of run-length code can claim a vast picture: the claim is refused by its
// size before any pixel is allocated, at the one cap every decoder shares.
TEST(DecodeBmp, PictureClaimsAboveTheCapAreRefused) {
  Bytes runs;
  // Each pair paints 255 pixels of palette entry 1. With no end-of-line code among them, they all
  // fall on the bottom row and the excess is clipped.
  for (int i = 0; i < 348; ++i) runs.insert(runs.end(), {255, 1});
  runs.insert(runs.end(), {0, 1, 0});  // end of the picture, one stray byte
  const auto rle8 = [&runs](int32_t width, int32_t height) {
    return buildBmp({.width = width, .height = height, .bitsPerPixel = 8, .compression = 1,
                     .palette = {kBlack, kRed}, .pixelData = runs});
  };
  const Bytes bomb = rle8(16136, 3846);
  // 14 + 40 header bytes, 8 of palette, 696 of runs and 3 at the end make 761, against a claim of
  // some 62 million pixels.
  ASSERT_EQ(bomb.size(), 761u);
  Surface picture;
  EXPECT_FALSE(DecodePicture(bomb.data(), bomb.size(), picture));
  // One row more than the cap allows at this width, where the next picture fits it exactly. The
  // pair pins the limit as inclusive.
  const Bytes overTheCap = rle8(16384, static_cast<int32_t>(kMaxDecodedPixels / 16384) + 1);
  EXPECT_FALSE(DecodePicture(overTheCap.data(), overTheCap.size(), picture));

  const Bytes atTheCap = rle8(16384, static_cast<int32_t>(kMaxDecodedPixels / 16384));
  ASSERT_TRUE(DecodePicture(atTheCap.data(), atTheCap.size(), picture));
  // Holds only while the cap is a multiple of 16384; changing it to another value would break this
  // line through the division above. The product is taken in 64 bits.
  EXPECT_EQ(int64_t{picture.width} * picture.height, kMaxDecodedPixels);
  EXPECT_EQ(picture.row(picture.height - 1)[16383], kRed);  // the bottom row, filled by 65 runs
}

// PNG files written through libpng, from samples in the file's own channel order.
struct PngFile {
  int width;
  int height;
  int colourType;
  int bitDepth;
  // True asks for the Adam7 passes; the samples are still given in plain row order.
  bool interlaced = false;
  std::vector<uint16_t> samples;  // per pixel and channel, row after row
  Pixels palette = {};
  // Alpha values for the first palette entries; entries beyond its length count as opaque.
  Bytes transparency = {};
};

// Write callback for libpng, which hands over the encoded file piece by piece. The io pointer is
// the vector given to png_set_write_fn.
void appendToBytes(png_structp png, png_bytep data, size_t length) {
  auto* bytes = static_cast<Bytes*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

// Encodes the samples with libpng. Palette and transparency must be set before png_write_info,
// which writes them out ahead of the image data.
Bytes buildPng(const PngFile& layout) {
  Bytes file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, where setjmp then returns nonzero. The test is
  // marked failed and the caller gets an empty file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "png encode failed";
    return {};
  }
  png_set_write_fn(png, &file, appendToBytes, nullptr);
  png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (uint32_t c : layout.palette) {
    palette.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
  }
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!layout.transparency.empty()) {
    Bytes alpha = layout.transparency;
    png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
  }
  png_write_info(png, info);
  // The channel count follows from the samples: 6 samples for 2 x 1 pixels make 3 channels. The
  // sample list must therefore match the size exactly.
  const int channels = layout.width == 0 ? 0 : static_cast<int>(layout.samples.size()) / (layout.width * layout.height);
  // Rounds the bits up to whole bytes: three pixels at four bits are 12 bits and take 2 bytes.
  const size_t rowBytes = (size_t(layout.width) * channels * layout.bitDepth + 7) / 8;
  std::vector<Bytes> rows(layout.height, Bytes(rowBytes, 0));
  for (int y = 0; y < layout.height; ++y) {
    for (int i = 0; i < layout.width * channels; ++i) {
      const uint16_t sample = layout.samples[size_t(y) * layout.width * channels + i];
      if (layout.bitDepth == 16) {
        // PNG puts the high byte of a 16-bit sample first.
        rows[y][i * 2] = static_cast<uint8_t>(sample >> 8);
        rows[y][i * 2 + 1] = static_cast<uint8_t>(sample);
      } else {
        const int bit = i * layout.bitDepth;
        // Packs small samples from the high bits down. The two-bit grays 0, 1, 2, 3 are shifted by
        // 6, 4, 2 and 0 and give the byte 0x1B; at eight bits the shift is 0.
        rows[y][bit / 8] |= static_cast<uint8_t>(sample << (8 - layout.bitDepth - bit % 8));
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (Bytes& row : rows) pointers.push_back(row.data());
  // Takes complete rows and makes the interlace passes itself, so both layouts share this call.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file;
}

TEST(DecodePng, EveryColourType) {
  // Alpha is dropped and not blended: a pixel with alpha 0 keeps its colour, and so does a clear
  // palette entry. Two-bit gray is stretched to the full range, 1 becoming 85 or 0x55. The 16-bit
  // samples repeat their high byte, so keeping that byte and scaling by 257 agree on the result.
  const std::vector<DecodeCase> cases = {
      {"RGB", buildPng({2, 1, PNG_COLOR_TYPE_RGB, 8, false, {255, 0, 0, 1, 2, 3}}), 2, 1, {kRed, 0x010203}},
      {"RGB with alpha keeps the colour of clear pixels",
       buildPng({2, 1, PNG_COLOR_TYPE_RGBA, 8, false, {10, 20, 30, 0, 40, 50, 60, 255}}), 2, 1,
       {0x0A141E, 0x28323C}},
      {"gray", buildPng({2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {0, 200}}), 2, 1, {kBlack, 0xC8C8C8}},
      {"gray at two bits", buildPng({4, 1, PNG_COLOR_TYPE_GRAY, 2, false, {0, 1, 2, 3}}), 4, 1,
       {kBlack, 0x555555, 0xAAAAAA, kWhite}},
      {"gray with alpha", buildPng({1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {77, 0}}), 1, 1, {0x4D4D4D}},
      {"sixteen-bit RGB", buildPng({1, 1, PNG_COLOR_TYPE_RGB, 16, false, {0xFFFF, 0x8080, 0x0101}}), 1, 1,
       {0xFF8001}},
      {"sixteen-bit gray with alpha", buildPng({1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, {0x4040, 0}}), 1,
       1, {0x404040}},
      {"palette with transparency",
       buildPng({3, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {2, 0, 1}, {kRed, kGreen, kBlue}, {0, 128}}), 3, 1,
       {kBlue, kRed, kGreen}},
      {"four-bit palette",
       buildPng({3, 1, PNG_COLOR_TYPE_PALETTE, 4, false, {1, 1, 0}, {kWhite, 0x123456}}), 3, 1,
       {0x123456, 0x123456, kWhite}},
      {"interlaced",
       buildPng({3, 3, PNG_COLOR_TYPE_RGB, 8, true,
                 {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0, 6, 0, 0, 7, 0, 0, 8, 0, 0, 9, 0, 0}}),
       3, 3, {0x010000, 0x020000, 0x030000, 0x040000, 0x050000, 0x060000, 0x070000, 0x080000, 0x090000}},
  };
  for (const DecodeCase& c : cases) expectDecodes(c);
}

TEST(DecodePng, RejectsTooLargeAPicture) {
  Bytes file = buildPng({1, 1, PNG_COLOR_TYPE_GRAY, 8, false, {0}});
  // IHDR width sits after the signature, the chunk length and the chunk type.
  file[16] = 0;
  file[17] = 0;
  // PNG integers have the high byte first, so 0, 0, 0x50, 0 reads as 0x5000.
  file[18] = 0x50;  // 20480 pixels wide
  file[19] = 0;
  Surface picture;
  EXPECT_FALSE(DecodePicture(file.data(), file.size(), picture));
}

// Encodes a picture of one flat colour in memory. The colour must have as many bytes as there are
// components, 3 for RGB or 1 for gray.
Bytes buildJpeg(int width, int height, int components, const uint8_t* colour) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // The error manager has to be in place before jpeg_create_compress, which may already report
  // through it. The standard one ends the process on a fatal error.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates the memory, and the caller has to free it.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  // Picks its defaults from the input colour space, so that must be set before this call.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  Bytes row(size_t(width) * components);
  for (int x = 0; x < width; ++x) std::memcpy(row.data() + x * components, colour, components);
  // The library advances next_scanline with each row written; the same row serves for all of them.
  while (info.next_scanline < info.image_height) {
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  // The buffer pointer and size are final only after this call, so the copy is made below it.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes file(buffer, buffer + size);
  std::free(buffer);
  return file;
}

TEST(DecodeJpeg, FlatColourComesBackClose) {
  const uint8_t orange[3] = {200, 100, 50};
  const uint8_t gray[1] = {128};
  const struct {
    const char* name;
    Bytes file;
    uint32_t expected;
  } cases[] = {
      {"colour", buildJpeg(16, 8, 3, orange), 0xC86432},
      {"grayscale", buildJpeg(8, 8, 1, gray), 0x808080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Surface picture;
    ASSERT_TRUE(DecodePicture(c.file.data(), c.file.size(), picture));
    ASSERT_GT(picture.width, 0);
    EXPECT_EQ(picture.width * picture.height, static_cast<int>(picture.pixels.size()));
    for (uint32_t pixel : picture.pixels) {
      for (int shift : {16, 8, 0}) {
        // JPEG is lossy even for a flat colour, so each channel may be off by up to 3.
        EXPECT_NEAR(static_cast<int>((pixel >> shift) & 255), static_cast<int>((c.expected >> shift) & 255), 3);
      }
    }
  }
}

// Position and size are relative to the logical screen and may reach past its edge.
struct GifFrame {
  int left, top, width, height;
  bool interlaced;
  Pixels localColours;  // empty: the global map
  Bytes indices;        // in display order, row after row
};

// Write callback for giflib; UserData is the vector given to EGifOpen. Returning the full length
// reports success, as giflib takes another count for a write error.
int appendGifBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* bytes = static_cast<Bytes*>(gif->UserData);
  bytes->insert(bytes->end(), data, data + length);
  return length;
}

// giflib makes a map only for a power of two of colours and returns null otherwise, so the
// palettes here have 2 or 4 entries. The caller frees the result.
ColorMapObject* colourMap(const Pixels& colours) {
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), nullptr);
  for (size_t i = 0; i < colours.size(); ++i) {
    map->Colors[i] = {static_cast<GifByteType>(colours[i] >> 16), static_cast<GifByteType>(colours[i] >> 8),
                      static_cast<GifByteType>(colours[i])};
  }
  return map;
}

// Writes a GIF with a single frame. The calls follow the order of the file: version, screen,
// image, lines, then the trailer on closing.
Bytes buildGif(int screenWidth, int screenHeight, const Pixels& globalColours, int background,
               const GifFrame& frame) {
  Bytes file;
  int error = 0;
  GifFileType* gif = EGifOpen(&file, appendGifBytes, &error);
  ColorMapObject* global = globalColours.empty() ? nullptr : colourMap(globalColours);
  ColorMapObject* local = frame.localColours.empty() ? nullptr : colourMap(frame.localColours);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, background, global);
  EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, local);
  std::vector<int> order;
  // An interlaced GIF stores its rows in four passes, starting at 0, 4, 2, 1 with steps of 8, 8,
  // 4, 2. Five rows are stored as 0, 4, 2, 1, 3, while the indices stay in display order.
  if (frame.interlaced) {
    for (int pass = 0; pass < 4; ++pass) {
      for (int y = (int[]){0, 4, 2, 1}[pass]; y < frame.height; y += (int[]){8, 8, 4, 2}[pass]) order.push_back(y);
    }
  } else {
    for (int y = 0; y < frame.height; ++y) order.push_back(y);
  }
  for (int y : order) {
    // EGifPutLine takes a pointer it may write through, so it gets a copy of the row.
    Bytes line(frame.indices.begin() + y * frame.width, frame.indices.begin() + (y + 1) * frame.width);
    EGifPutLine(gif, line.data(), frame.width);
  }
  EGifCloseFile(gif, &error);
  // giflib keeps copies of its own, so both maps are still owned here. Freeing a null map does
  // nothing.
  GifFreeMapObject(global);
  GifFreeMapObject(local);
  return file;
}

TEST(DecodeGif, FirstFrameOnTheLogicalScreen) {
  const Pixels palette = {kBlack, kRed, kGreen, kBlue};
  // In the second case the background index names green, yet the uncovered pixels must be black.
  // In the last, a 2 x 2 frame at (1, 1) has one pixel on the 2 x 2 screen, its first, with index
  // 1 for red.
  const std::vector<DecodeCase> cases = {
      {"frame covering the screen", buildGif(2, 1, palette, 0, {0, 0, 2, 1, false, {}, {3, 1}}), 2, 1,
       {kBlue, kRed}},
      {"uncovered screen is black whatever the background index",
       buildGif(3, 2, palette, 2, {1, 1, 2, 1, false, {}, {1, 3}}), 3, 2,
       {kBlack, kBlack, kBlack, kBlack, kRed, kBlue}},
      {"interlaced frame with its own colours",
       buildGif(1, 5, palette, 0, {0, 0, 1, 5, true, {kWhite, 0x123456}, {0, 1, 0, 1, 1}}), 1, 5,
       {kWhite, 0x123456, kWhite, 0x123456, 0x123456}},
      {"frame reaching past the screen is clipped",
       buildGif(2, 2, palette, 0, {1, 1, 2, 2, false, {}, {1, 2, 3, 3}}), 2, 2, {kBlack, kBlack, kBlack, kRed}},
  };
  for (const DecodeCase& c : cases) expectDecodes(c);
}

// The tail is what a decoder may leave unread: the PNG end chunk, the GIF trailer.
TEST(DecodePicture, TruncatedFilesMakeNoPicture) {
  const uint8_t colour[3] = {10, 20, 30};
  // The tail is 12 for PNG, whose end chunk is a length, a type and a checksum of four bytes each,
  // and 1 for the GIF trailer. BMP and JPEG must fail when even the last byte is missing.
  const struct {
    const char* name;
    Bytes file;
    size_t tail;
  } cases[] = {
      {"BMP", buildBmp({.width = 4, .height = 2, .pixelData = Bytes(24, 7)}), 0},
      {"PNG", buildPng({2, 2, PNG_COLOR_TYPE_RGB, 8, true, std::vector<uint16_t>(12, 9)}), 12},
      {"JPEG", buildJpeg(16, 16, 3, colour), 0},
      {"GIF", buildGif(2, 2, {kRed, kBlue}, 0, {0, 0, 2, 2, false, {}, {0, 1, 1, 0}}), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Surface whole;
    // The whole file has to decode first; otherwise the failures below would prove nothing.
    ASSERT_TRUE(DecodePicture(c.file.data(), c.file.size(), whole));
    for (size_t length = 0; length + c.tail < c.file.size(); ++length) {
      // A copy of exactly this length, so that reading past it shows up under the sanitizer.
      const Bytes cut(c.file.begin(), c.file.begin() + length);
      // A marked pixel stands in for the caller's earlier picture: a failed decode must leave both
      // size and pixels as they were.
      Surface picture(1, 1);
      picture.pixels[0] = 0xABCDEF;
      EXPECT_FALSE(DecodePicture(cut.data(), cut.size(), picture)) << "length " << length;
      EXPECT_EQ(picture.width, 1);
      EXPECT_EQ(picture.pixels[0], 0xABCDEFu);
    }
  }
}

TEST(DecodePicture, GarbageAfterEverySignatureMakesNoPicture) {
  // The empty entry makes files of pure noise; the others get past the format check and feed the
  // noise to each decoder.
  const std::vector<Bytes> signatures = {
      {}, {'B', 'M'}, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, {0xFF, 0xD8, 0xFF}, {'G', 'I', 'F', '8', '9', 'a'}};
  uint32_t seed = 12345;
  for (const Bytes& signature : signatures) {
    for (int round = 0; round < 50; ++round) {
      Bytes file = signature;
      for (int i = 0; i < 200; ++i) {
        // The fixed seed gives the same bytes on each run, so a failing round can be repeated.
        // Unsigned overflow wraps, and bits 16 to 23 are used because the low bits of such a
        // generator repeat quickly.
        seed = seed * 1103515245 + 12345;
        file.push_back(static_cast<uint8_t>(seed >> 16));
      }
      Surface picture;
      EXPECT_FALSE(DecodePicture(file.data(), file.size(), picture)) << "round " << round;
    }
  }
}

// The pixel list replaces the one the constructor made, so it must hold width * height entries,
// top row first.
Surface surfaceOf(int width, int height, const Pixels& pixels) {
  Surface surface(width, height);
  surface.pixels = pixels;
  return surface;
}

TEST(ResizeSmooth, AveragesWhenShrinkingAndInterpolatesWhenGrowing) {
  // Halves round up: 0, 1, 2, 3 average 1.5 and give 2. Growing 2 to 4 places the new centres at
  // 0, 0.25, 0.75 and 1 between the old ones, so 255 gives 0x40 and 0xBF. In 3 to 2, each target
  // covers one and a half pixels: (0 + 0x60 / 2) / 1.5 is 0x20.
  const struct {
    const char* name;
    Surface source;
    int width, height;
    Pixels expected;
  } cases[] = {
      {"4x4 to 2x2 averages each block, rounding halves up",
       surfaceOf(4, 4, {0, 1, 10, 10, 2, 3, 10, 10, 0x00FF00, 0x00FF00, kWhite, kBlack,
                        0x00FF00, 0x00FF00, kBlack, kWhite}),
       2, 2, {2, 10, 0x00FF00, 0x808080}},
      {"2x2 to 4x4 interpolates between pixel centres",
       surfaceOf(2, 2, {0x000000, 0xFF0000, 0x00FF00, 0xFFFF00}), 4, 4,
       {0x000000, 0x400000, 0xBF0000, 0xFF0000, 0x004000, 0x404000, 0xBF4000, 0xFF4000,
        0x00BF00, 0x40BF00, 0xBFBF00, 0xFFBF00, 0x00FF00, 0x40FF00, 0xBFFF00, 0xFFFF00}},
      {"same size is the identity", surfaceOf(3, 1, {0x123456, 0xFEDCBA, 0x010101}), 3, 1,
       {0x123456, 0xFEDCBA, 0x010101}},
      {"one pixel grows to a flat picture", surfaceOf(1, 1, {0x336699}), 3, 2,
       {0x336699, 0x336699, 0x336699, 0x336699, 0x336699, 0x336699}},
      {"shrinking to one pixel averages all", surfaceOf(2, 2, {0x000000, 0x0000FF, 0x0000FF, 0x0000FF}), 1, 1,
       {0x0000BF}},
      {"3 to 2 weighs the shared middle pixel half to each", surfaceOf(3, 1, {0x000000, 0x000060, 0x0000C0}), 2,
       1, {0x000020, 0x0000A0}},
      {"one axis shrinks while the other grows", surfaceOf(2, 1, {0x0000FF, 0x000001}), 1, 2,
       {0x000080, 0x000080}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Surface result = ResizeSmooth(c.source, c.width, c.height);
    ASSERT_EQ(result.width, c.width);
    ASSERT_EQ(result.height, c.height);
    EXPECT_EQ(result.pixels, c.expected);
  }
}

TEST(ResizeSmooth, EmptyTargetOrSourceIsSafe) {
  EXPECT_TRUE(ResizeSmooth(surfaceOf(1, 1, {kRed}), 0, 5).pixels.empty());
  EXPECT_TRUE(ResizeSmooth(surfaceOf(1, 1, {kRed}), 5, -1).pixels.empty());
  // A missing source still gives a picture of the size asked for, filled with black, while an
  // impossible target size gives one without pixels.
  const Surface fromNothing = ResizeSmooth(Surface(), 2, 1);
  EXPECT_EQ(fromNothing.pixels, (Pixels{kBlack, kBlack}));
}

TEST(EncodeBmp, TwentyFourBitBottomUpFileDecodesToTheSamePixels) {
  const Surface surface = surfaceOf(3, 2, {kRed, kGreen, kBlue, 0x123456, kWhite, kBlack});
  const Bytes file = EncodeBmp(surface);
  const size_t stride = 12;  // 9 bytes of pixels padded to 4
  // 54 is the 14-byte file header plus the 40-byte info header.
  ASSERT_EQ(file.size(), 54 + stride * 2);
  EXPECT_EQ(readInt32(file.data() + 2), static_cast<int32_t>(file.size()));
  EXPECT_EQ(readInt32(file.data() + 22), 2);  // positive: bottom-up
  EXPECT_EQ(file[28], 24);
  EXPECT_EQ(readInt32(file.data() + 30), 0);  // uncompressed
  // The first stored row is the bottom one, blue-green-red.
  EXPECT_EQ(file[54], 0x56);
  // The bottom row begins with 0x123456, so blue 0x56 comes first and red 0x12 two bytes later.
  EXPECT_EQ(file[56], 0x12);
  Surface decoded;
  // Reading the file back also covers the row padding: a wrong stride would shift the second
  // stored row.
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), decoded));
  EXPECT_EQ(decoded.width, 3);
  EXPECT_EQ(decoded.pixels, surface.pixels);
}

// Gives each test an empty folder of its own, so its contents can be checked exactly.
class PngFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep test runs that go on at the same time out of each other's
    // folder.
    folder_ = std::filesystem::temp_directory_path() /
              ("picture_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process id may have left.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    // Directory order is unspecified; the tests compare at most one name, so no sorting is needed.
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.push_back(entry.path().filename());
    return names;
  }
  std::filesystem::path folder_;
};

TEST_F(PngFileTest, WrittenFileReadsBackAndLeavesNoTemporary) {
  const std::string path = folder_ / "frame.png";
  const Surface first = surfaceOf(3, 2, {kRed, kGreen, kBlue, 0x123456, kWhite, kBlack});
  const Surface second = surfaceOf(1, 1, {0x654321});
  // The second picture is smaller, so leftovers of the first file would show in the size or the
  // pixels read back.
  for (const Surface* surface : {&first, &second}) {  // the second replaces the first
    ASSERT_TRUE(WritePngFile(path, *surface));
    Surface read;
    ASSERT_TRUE(ReadPngFile(path, read));
    EXPECT_EQ(read.width, surface->width);
    EXPECT_EQ(read.pixels, surface->pixels);
    // Checked after each write, as a temporary file next to the target would appear as a second
    // name.
    EXPECT_EQ(entries(), std::vector<std::string>{"frame.png"});
  }
}

TEST_F(PngFileTest, FailuresLeaveNothingBehind) {
  // The parent folder does not exist, and the empty folder checked below shows that it is not
  // created either.
  EXPECT_FALSE(WritePngFile((folder_ / "missing" / "frame.png").string(), surfaceOf(1, 1, {kRed})));
  // A picture without pixels cannot be a PNG, and the refusal must not leave an empty file behind.
  EXPECT_FALSE(WritePngFile((folder_ / "empty.png").string(), Surface()));
  EXPECT_TRUE(entries().empty());
  Surface read;
  EXPECT_FALSE(ReadPngFile((folder_ / "absent.png").string(), read));
}

}  // namespace
}  // namespace brontavel
