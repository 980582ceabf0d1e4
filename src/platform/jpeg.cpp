// JPEG through libjpeg-turbo from memory. The library's error exit longjmps back here instead
// of ending the program, and it never prints: the player is silent.
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/picture.h"

namespace brontavel {
namespace {

// Progressive files can repeat scans without end; real pictures need a few dozen at most.
constexpr int kMaxScans = 500;

struct JpegErrors {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info) { longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }
// Warnings are mostly harmless, but a file cut short is not a picture.
void jpegWarning(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) jpegErrorExit(info);
}

void limitScans(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxScans) jpegErrorExit(info);
}

struct JpegDecode {
  jpeg_decompress_struct info;
  JpegErrors errors;
  jpeg_progress_mgr progress;
  const uint8_t* data;
  size_t size;
  std::vector<uint8_t> samples;
  int width = 0;
  int height = 0;
  int components = 0;
};

bool readSamples(JpegDecode* decode) {
  jpeg_decompress_struct& info = decode->info;
  if (setjmp(decode->errors.jump)) return false;
  jpeg_create_decompress(&info);
  decode->progress.progress_monitor = limitScans;
  info.progress = &decode->progress;
  jpeg_mem_src(&info, decode->data, static_cast<unsigned long>(decode->size));
  jpeg_read_header(&info, TRUE);
  if (!DecodedPictureSizeAllowed(info.image_width, info.image_height)) return false;
  const bool inkColours = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = inkColours ? JCS_CMYK : JCS_RGB;
  info.dct_method = JDCT_ISLOW;  // the exact integer transform: same pixels on every machine
  jpeg_start_decompress(&info);
  decode->width = static_cast<int>(info.output_width);
  decode->height = static_cast<int>(info.output_height);
  decode->components = info.output_components;
  const size_t stride = size_t(decode->width) * decode->components;
  decode->samples.resize(stride * decode->height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = decode->samples.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, Surface& out) {
  if (data == nullptr || size == 0) return false;
  auto decode = std::make_unique<JpegDecode>();  // zeroed, so destroying it is safe at any point
  decode->data = data;
  decode->size = size;
  decode->info.err = jpeg_std_error(&decode->errors.manager);
  decode->errors.manager.error_exit = jpegErrorExit;
  decode->errors.manager.emit_message = jpegWarning;
  const bool decoded = readSamples(decode.get());
  jpeg_destroy_decompress(&decode->info);
  if (!decoded || (decode->components != 3 && decode->components != 4)) return false;

  Surface picture(decode->width, decode->height);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const uint8_t* p = decode->samples.data() + i * decode->components;
    uint32_t r = p[0], g = p[1], b = p[2];
    if (decode->components == 4) {
      // Ink pictures are stored inverted (as their usual writers do): channel times black.
      r = (p[0] * p[3] + 127) / 255;
      g = (p[1] * p[3] + 127) / 255;
      b = (p[2] * p[3] + 127) / 255;
    }
    picture.pixels[i] = (r << 16) | (g << 8) | b;
  }
  out = std::move(picture);
  return true;
}

}  // namespace brontavel
