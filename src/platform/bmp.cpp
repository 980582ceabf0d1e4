// BMP reading and writing. Reads 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed, with
// bit-field masks or run-length coded (RLE4, RLE8), bottom-up or top-down, with the OS/2 core
// header or the Windows info header and its V4/V5 extensions. Every size and offset is checked
// against the buffer before it is read.
#include <algorithm>
#include <bit>
#include <utility>

#include "platform/fields.h"
#include "platform/picture.h"

namespace brontavel {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionRle4 = 2;
constexpr uint32_t kCompressionBitfields = 3;
constexpr uint32_t kCompressionAlphaBitfields = 6;


// One channel of a bit-field mask, scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t maximum = 0;
};

Channel channelOf(uint32_t mask) {
  Channel channel;
  channel.mask = mask;
  if (mask != 0) {
    channel.shift = std::countr_zero(mask);
    channel.maximum = mask >> channel.shift;
  }
  return channel;
}

uint32_t channelValue(const Channel& channel, uint32_t value) {
  if (channel.maximum == 0) return 0;
  const uint64_t v = (value & channel.mask) >> channel.shift;
  return static_cast<uint32_t>((v * 255 + channel.maximum / 2) / channel.maximum);
}

struct BmpLayout {
  int width = 0;
  int height = 0;
  bool topDown = false;
  int bitsPerPixel = 0;
  uint32_t compression = kCompressionRgb;
  Channel red, green, blue;
  std::vector<uint32_t> palette;  // 0x00RRGGBB; indices past its end are black
  size_t dataOffset = 0;
};

bool readLayout(const uint8_t* data, size_t size, BmpLayout& layout) {
  if (size < kFileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t dataOffset = readUint32(data + 10);
  const uint32_t headerSize = readUint32(data + 14);
  const uint8_t* header = data + kFileHeaderSize;
  int64_t width = 0, height = 0;
  uint32_t paletteCount = 0;
  size_t paletteEntrySize = 4;
  size_t paletteStart = 0;
  if (headerSize == 12) {
    width = readUint16(header + 4);
    height = readUint16(header + 6);
    layout.bitsPerPixel = readUint16(header + 10);
    paletteEntrySize = 3;
    paletteStart = kFileHeaderSize + 12;
  } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
             headerSize == 124) {
    if (size < kFileHeaderSize + headerSize) return false;
    width = readInt32(header + 4);
    height = readInt32(header + 8);
    layout.bitsPerPixel = readUint16(header + 14);
    layout.compression = readUint32(header + 16);
    paletteCount = readUint32(header + 32);
    paletteStart = kFileHeaderSize + headerSize;
  } else {
    return false;
  }

  if (height < 0) {
    layout.topDown = true;
    height = -height;
  }
  if (!DecodedPictureSizeAllowed(width, height)) return false;
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(height);

  const int bits = layout.bitsPerPixel;
  switch (layout.compression) {
    case kCompressionRgb:
      if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
      break;
    case kCompressionRle8:
      if (bits != 8) return false;
      break;
    case kCompressionRle4:
      if (bits != 4) return false;
      break;
    case kCompressionBitfields:
    case kCompressionAlphaBitfields:
      if (bits != 16 && bits != 32) return false;
      break;
    default:
      return false;
  }

  if (bits == 16) {
    layout.red = channelOf(0x7C00);
    layout.green = channelOf(0x03E0);
    layout.blue = channelOf(0x001F);
  } else if (bits == 32) {
    layout.red = channelOf(0xFF0000);
    layout.green = channelOf(0x00FF00);
    layout.blue = channelOf(0x0000FF);
  }
  if (layout.compression == kCompressionBitfields ||
      layout.compression == kCompressionAlphaBitfields) {
    // The masks sit at the same place whether they close a plain info header or are part of a
    // longer one.
    const size_t masksAt = kFileHeaderSize + 40;
    const size_t masksSize = layout.compression == kCompressionAlphaBitfields ? 16 : 12;
    if (size < masksAt + 12) return false;
    layout.red = channelOf(readUint32(data + masksAt));
    layout.green = channelOf(readUint32(data + masksAt + 4));
    layout.blue = channelOf(readUint32(data + masksAt + 8));
    if (headerSize == 40) paletteStart += masksSize;
  }

  if (dataOffset < paletteStart || dataOffset > size) return false;
  layout.dataOffset = dataOffset;

  if (bits <= 8) {
    const uint32_t fullCount = 1u << bits;
    uint32_t count = paletteCount == 0 || paletteCount > fullCount ? fullCount : paletteCount;
    const size_t present = (dataOffset - paletteStart) / paletteEntrySize;
    if (present < count) count = static_cast<uint32_t>(present);
    layout.palette.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* entry = data + paletteStart + i * paletteEntrySize;
      layout.palette[i] = (uint32_t{entry[2]} << 16) | (uint32_t{entry[1]} << 8) | entry[0];
    }
  }
  return true;
}

uint32_t paletteColour(const BmpLayout& layout, uint32_t index) {
  return index < layout.palette.size() ? layout.palette[index] : 0;
}

uint32_t* outputRow(const BmpLayout& layout, Surface& picture, int fileRow) {
  return picture.row(layout.topDown ? fileRow : layout.height - 1 - fileRow);
}

bool decodeUncompressed(const uint8_t* data, size_t size, const BmpLayout& layout,
                        Surface& picture) {
  const int64_t bits = layout.bitsPerPixel;
  const int64_t stride = (layout.width * bits + 31) / 32 * 4;
  const int64_t lastRowBytes = (layout.width * bits + 7) / 8;
  // The padding of the last row is often left out by writers; the pixels themselves must be there.
  const int64_t needed = stride * (layout.height - 1) + lastRowBytes;
  if (static_cast<int64_t>(size - layout.dataOffset) < needed) return false;

  for (int y = 0; y < layout.height; ++y) {
    const uint8_t* source = data + layout.dataOffset + stride * y;
    uint32_t* target = outputRow(layout, picture, y);
    for (int x = 0; x < layout.width; ++x) {
      uint32_t pixel = 0;
      switch (bits) {
        case 1:
          pixel = paletteColour(layout, (source[x >> 3] >> (7 - (x & 7))) & 1);
          break;
        case 4:
          pixel = paletteColour(layout, (source[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
          break;
        case 8:
          pixel = paletteColour(layout, source[x]);
          break;
        case 24: {
          const uint8_t* p = source + x * 3;
          pixel = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
          break;
        }
        default: {
          const uint32_t value = bits == 16 ? readUint16(source + x * 2) : readUint32(source + x * 4);
          pixel = (channelValue(layout.red, value) << 16) | (channelValue(layout.green, value) << 8) |
                  channelValue(layout.blue, value);
          break;
        }
      }
      target[x] = pixel;
    }
  }
  return true;
}

// Run-length coded pixels. Data that runs out, or pixels that a delta skips, stay black.
// Pixels of a run past the row end are skipped in one step, so the work follows the input
// and the output, never what a run claims.
void decodeRunLength(const uint8_t* data, size_t size, const BmpLayout& layout, Surface& picture) {
  const bool fourBit = layout.compression == kCompressionRle4;
  size_t at = layout.dataOffset;
  int64_t x = 0, y = 0;  // wide enough that long runs and deltas cannot overflow
  // How many of a run's count pixels land in the row; x moves past the rest at once.
  auto inRow = [&](int count) {
    const int64_t room = y < layout.height ? std::max<int64_t>(layout.width - x, 0) : 0;
    return static_cast<int>(std::min<int64_t>(room, count));
  };
  auto put = [&](uint32_t index) {
    outputRow(layout, picture, static_cast<int>(y))[x] = paletteColour(layout, index);
    ++x;
  };
  while (at + 2 <= size && y < layout.height) {
    const uint8_t count = data[at];
    const uint8_t value = data[at + 1];
    at += 2;
    if (count > 0) {
      const int shown = inRow(count);
      for (int i = 0; i < shown; ++i) put(fourBit ? ((i & 1) ? value & 15 : value >> 4) : value);
      x += count - shown;
      continue;
    }
    if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      if (at + 2 > size) return;
      x += data[at];
      y += data[at + 1];
      at += 2;
    } else {
      const size_t bytes = fourBit ? (value + 1u) / 2 : value;
      if (at + bytes > size) return;
      const int shown = inRow(value);
      for (int i = 0; i < shown; ++i) {
        put(fourBit ? ((i & 1) ? data[at + i / 2] & 15 : data[at + i / 2] >> 4) : data[at + i]);
      }
      x += value - shown;
      at += (bytes + 1) & ~size_t{1};  // absolute runs are padded to 16 bits
    }
  }
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, Surface& out) {
  if (data == nullptr) return false;
  BmpLayout layout;
  if (!readLayout(data, size, layout)) return false;
  Surface picture(layout.width, layout.height);
  if (layout.compression == kCompressionRle8 || layout.compression == kCompressionRle4) {
    decodeRunLength(data, size, layout, picture);
  } else if (!decodeUncompressed(data, size, layout, picture)) {
    return false;
  }
  out = std::move(picture);
  return true;
}

std::vector<uint8_t> EncodeBmp(const Surface& surface) {
  const size_t headerSize = kFileHeaderSize + 40;
  const size_t stride = (static_cast<size_t>(surface.width) * 3 + 3) & ~size_t{3};
  const size_t imageSize = stride * surface.height;
  std::vector<uint8_t> file(headerSize + imageSize, 0);
  uint8_t* p = file.data();
  p[0] = 'B';
  p[1] = 'M';
  writeInt32(p + 2, static_cast<int32_t>(file.size()));
  writeInt32(p + 10, static_cast<int32_t>(headerSize));
  writeInt32(p + 14, 40);
  writeInt32(p + 18, surface.width);
  writeInt32(p + 22, surface.height);
  p[26] = 1;   // planes
  p[28] = 24;  // bits per pixel
  writeInt32(p + 34, static_cast<int32_t>(imageSize));
  writeInt32(p + 38, 2835);  // 72 dots per inch
  writeInt32(p + 42, 2835);
  for (int y = 0; y < surface.height; ++y) {
    const uint32_t* source = surface.row(surface.height - 1 - y);
    uint8_t* target = p + headerSize + stride * y;
    for (int x = 0; x < surface.width; ++x) {
      target[x * 3] = static_cast<uint8_t>(source[x]);
      target[x * 3 + 1] = static_cast<uint8_t>(source[x] >> 8);
      target[x * 3 + 2] = static_cast<uint8_t>(source[x] >> 16);
    }
  }
  return file;
}

}  // namespace brontavel
