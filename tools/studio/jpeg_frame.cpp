/*
 * Compresses one frame of packed 32-bit pixels to a JPEG in memory, handing libjpeg one RGB row at
 * a time; a frame without area gives an empty result.
 */
#include "jpeg_frame.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace brontavel::studio {

std::vector<uint8_t> EncodeJpeg(const Surface& frame, int quality) {
  if (frame.width <= 0 || frame.height <= 0) return {};
  jpeg_compress_struct info = {};
  jpeg_error_mgr errors = {};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &bytes, &size);
  info.image_width = static_cast<JDIMENSION>(frame.width);
  info.image_height = static_cast<JDIMENSION>(frame.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults are derived from the input colour space, so that is set before this call, and the
  // quality after it because the defaults would overwrite it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(frame.width) * 3);
  while (info.next_scanline < info.image_height) {
    const uint32_t* pixels = frame.row(static_cast<int>(info.next_scanline));
    for (int x = 0; x < frame.width; ++x) {
      // Red sits in bits 16 to 23: 0x00AB12CD gives AB, 12, CD. The top byte is dropped.
      row[3 * x] = static_cast<uint8_t>(pixels[x] >> 16);
      row[3 * x + 1] = static_cast<uint8_t>(pixels[x] >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(pixels[x]);
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // The bytes and size are final only after the finish call. libjpeg leaves the buffer to the
  // caller, hence the copy and then the free.
  std::vector<uint8_t> encoded(bytes, bytes + size);
  jpeg_destroy_compress(&info);
  std::free(bytes);
  return encoded;
}

}  // namespace brontavel::studio
