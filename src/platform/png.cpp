// PNG through libpng: decoding from memory to 8-bit RGB (every colour type, 16-bit, palette,
// transparency, interlacing), and encoding of 8-bit RGB, to memory or atomically to a file. libpng reports errors by
// longjmp; the setjmp sits in small functions whose state lives in the caller, so nothing that
// matters is a local variable changed after setjmp.
#include <png.h>


#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include "platform/files.h"
#include "platform/picture.h"

namespace brontavel {
namespace {

// libpng requires that an error handler never returns; this jumps to the setjmp armed in
// readRgbRows or writeRgbRows, which then returns false. The message is dropped.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

struct PngMemory {
  const uint8_t* data;
  size_t size;
  size_t at;
};

void readFromMemory(png_structp png, png_bytep target, size_t length) {
  auto* memory = static_cast<PngMemory*>(png_get_io_ptr(png));
  // Compares with what is left instead of adding to at, so a huge length cannot wrap: with size
  // 100 and at 90, a request for 20 exceeds 10 and fails. png_error does not return, so the copy
  // is never reached then.
  if (length > memory->size - memory->at) png_error(png, "truncated");
  std::copy(memory->data + memory->at, memory->data + memory->at + length, target);
  memory->at += length;
}

struct PngDecode {
  PngMemory memory;
  bool keepAlpha = false;  // 4 channels, with opaque alpha where the file has none
  bool hadAlpha = false;   // an alpha channel or a transparent colour in the file
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 or 4 bytes a pixel
  // Pointers into rgb, one for each row, valid only until rgb is resized again.
  std::vector<png_bytep> rows;
};

bool readRgbRows(png_structp png, png_infop info, PngDecode* decode) {
  // Gives 0 when armed and 1 when pngError jumps back, so it must come before the first libpng
  // call here that can fail.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &decode->memory, readFromMemory);
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  png_set_chunk_malloc_max(png, 8 * 1024 * 1024);  // bounds what a compressed side chunk may unpack to
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // The header alone decides how much memory the pixels take, so its size is judged before
  // anything is allocated for them.
  if (!DecodedPictureSizeAllowed(width, height)) return false;

  // Asked before png_read_update_info, which makes info describe the converted rows; after it, an
  // added opaque alpha would look like the file's own.
  decode->hadAlpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                     png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_set_expand(png);  // palette, gray below 8 bits and transparency to plain channels
  png_set_scale_16(png);
  // Expanding has already turned a transparent colour into alpha, so opaque alpha is added only
  // where the file has none. Stripping drops alpha without blending, leaving the colours as
  // stored.
  if (decode->keepAlpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  else png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t channels = decode->keepAlpha ? 4 : 3;
  // libpng writes this many bytes through each row pointer, so a mismatch with the layout
  // allocated below would overrun it. A row 100 pixels wide must take 300 bytes, or 400 with
  // alpha.
  if (png_get_channels(png, info) != channels || png_get_bit_depth(png, info) != 8 ||
      png_get_rowbytes(png, info) != size_t{width} * channels) {
    return false;
  }

  decode->width = static_cast<int>(width);
  decode->height = static_cast<int>(height);
  decode->rgb.resize(size_t{width} * height * channels);
  decode->rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) decode->rows[y] = decode->rgb.data() + size_t{width} * channels * y;
  png_read_image(png, decode->rows.data());
  return true;
}

void appendToVector(png_structp png, png_bytep data, size_t length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

struct PngEncode {
  const Surface* surface;
  std::vector<uint8_t>* bytes;
  std::vector<uint8_t> row;
};

bool writeRgbRows(png_structp png, png_infop info, PngEncode* encode) {
  if (setjmp(png_jmpbuf(png))) return false;
  const Surface& surface = *encode->surface;
  png_set_write_fn(png, encode->bytes, appendToVector, nullptr);
  png_set_IHDR(png, info, surface.width, surface.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // One row buffer serves the whole picture, as libpng has finished with it when png_write_row
  // returns.
  encode->row.resize(size_t(surface.width) * 3);
  for (int y = 0; y < surface.height; ++y) {
    const uint32_t* source = surface.row(y);
    for (int x = 0; x < surface.width; ++x) {
      // Pixels are 0xRRGGBB, so 0x123456 becomes the bytes 0x12, 0x34, 0x56; bits above 23 are
      // lost in the casts.
      encode->row[x * 3] = static_cast<uint8_t>(source[x] >> 16);
      encode->row[x * 3 + 1] = static_cast<uint8_t>(source[x] >> 8);
      encode->row[x * 3 + 2] = static_cast<uint8_t>(source[x]);
    }
    png_write_row(png, encode->row.data());
  }
  png_write_end(png, info);
  return true;
}


bool decodePng(const uint8_t* data, size_t size, PngDecode& decode) {
  // The signature is only looked at here: reading still starts at byte 0, since libpng checks
  // those eight bytes itself.
  if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  decode.memory = {data, size, 0};
  const bool decoded = readRgbRows(png, info, &decode);
  // Reached after success and after a libpng error alike, because the jump ends inside
  // readRgbRows.
  png_destroy_read_struct(&png, &info, nullptr);
  return decoded;
}

Surface surfaceOf(const PngDecode& decode) {
  const size_t channels = decode.keepAlpha ? 4 : 3;
  Surface picture(decode.width, decode.height);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const uint8_t* p = decode.rgb.data() + i * channels;
    picture.pixels[i] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  return picture;
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, Surface& out) {
  PngDecode decode;
  if (!decodePng(data, size, decode)) return false;
  out = surfaceOf(decode);
  return true;
}

// An empty opacity means the file had no transparency; otherwise it holds one byte a pixel, in the
// order of out.pixels. On failure both outputs stay as they were.
bool DecodePngOpacity(const uint8_t* data, size_t size, Surface& out, std::vector<uint8_t>& opacity) {
  PngDecode decode;
  decode.keepAlpha = true;
  if (!decodePng(data, size, decode)) return false;
  out = surfaceOf(decode);
  opacity.clear();
  if (decode.hadAlpha) {
    opacity.resize(out.pixels.size());
    // Alpha is the last of four bytes, so pixel 2 takes byte 11.
    for (size_t i = 0; i < opacity.size(); ++i) opacity[i] = decode.rgb[i * 4 + 3];
  }
  return true;
}

std::vector<uint8_t> EncodePng(const Surface& surface) {
  std::vector<uint8_t> bytes;
  // The rows are read by width and height, so the pixel count must match them. An empty result is
  // the only sign of failure.
  if (!PictureSizeAllowed(surface.width, surface.height) ||
      surface.pixels.size() != size_t(surface.width) * surface.height) {
    return bytes;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  PngEncode encode{&surface, &bytes, {}};
  // An error midway leaves part of a file in bytes, which must not pass for a picture.
  if (info == nullptr || !writeRgbRows(png, info, &encode)) bytes.clear();
  png_destroy_write_struct(&png, &info);
  return bytes;
}

bool WritePngFile(const std::string& path, const Surface& surface) {
  const std::vector<uint8_t> bytes = EncodePng(surface);
  return !bytes.empty() && WriteFileInPlace(path, bytes);
}

bool ReadPngFile(const std::string& path, Surface& out) {
  FILE* file = OpenFile(path, "rb");
  if (file == nullptr) return false;
  // Far more than the largest picture allowed needs; stops endless sources such as devices.
  constexpr size_t kMaxFileBytes = size_t{1} << 30;
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t got;
  // The size is tested before each read, so bytes can pass the limit by at most one buffer, which
  // the check after the loop catches. fread gives 0 at the end and on an error alike, hence
  // ferror.
  while (bytes.size() <= kMaxFileBytes && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  const bool failed = std::ferror(file) != 0 || bytes.size() > kMaxFileBytes;
  std::fclose(file);
  return !failed && DecodePng(bytes.data(), bytes.size(), out);
}

}  // namespace brontavel
