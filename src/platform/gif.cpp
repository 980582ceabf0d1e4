// GIF through giflib from memory: the first frame, placed on the logical screen. Screen pixels
// the frame does not cover are black; indices outside the colour map are black.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "platform/picture.h"

namespace brontavel {
namespace {

// The read position of one decode. at never passes size, because each read advances it by at most
// what is left, so size - at cannot wrap. giflib keeps a pointer to this object, so it must
// outlive the open file.
struct GifMemory {
  const uint8_t* data;
  size_t size;
  size_t at;
};

// Near the end of the data it returns fewer bytes than asked, which giflib takes as a read error.
// A negative length is raised to 0 before the cast, which would otherwise make it huge.
int readFromMemory(GifFileType* gif, GifByteType* target, int length) {
  auto* memory = static_cast<GifMemory*>(gif->UserData);
  const size_t count = std::min(static_cast<size_t>(std::max(length, 0)), memory->size - memory->at);
  std::memcpy(target, memory->data + memory->at, count);
  memory->at += count;
  return static_cast<int>(count);
}

// Reads past an extension; a graphic control block's transparent index goes to transparent
// (-1 when it sets none).
bool skipExtension(GifFileType* gif, int& transparent) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
    transparent = (block[1] & 1) != 0 ? block[4] : -1;
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
  }
  return true;
}

// Frame rows in the order they are stored: as they stand, or in the four interlace passes.
std::vector<int> storedRowOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(height);
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  // A height of 10 gives 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9, so each row appears once.
  static const int kStart[4] = {0, 4, 2, 1};
  static const int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
  }
  return order;
}

// opacity, when not null, gets 0 for the frame's pixels of its transparent index and 255
// elsewhere; it stays empty when the frame has no transparent index.
bool readFirstFrame(GifFileType* gif, Surface& picture, std::vector<uint8_t>* opacity) {
  int transparent = -1;
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif, &record) != GIF_OK) return false;
    if (record == TERMINATE_RECORD_TYPE) return false;
    if (record == EXTENSION_RECORD_TYPE) {
      if (!skipExtension(gif, transparent)) return false;
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) return false;
    if (DGifGetImageDesc(gif) != GIF_OK) return false;
    const GifImageDesc& frame = gif->Image;
    if (!DecodedPictureSizeAllowed(frame.Width, frame.Height)) return false;
    // Only now, with a frame in sight, is the screen worth its memory.
    picture = Surface(gif->SWidth, gif->SHeight);
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    uint32_t colours[256] = {};
    if (map != nullptr) {
      const int count = std::min(map->ColorCount, 256);
      for (int i = 0; i < count; ++i) {
        const GifColorType& c = map->Colors[i];
        colours[i] = (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
      }
    }
    if (opacity != nullptr && transparent >= 0) opacity->assign(picture.pixels.size(), 255);
    std::vector<GifPixelType> line(frame.Width);
    for (int y : storedRowOrder(frame.Height, frame.Interlace)) {
      if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK) return false;
      const int screenY = frame.Top + y;
      if (screenY < 0 || screenY >= picture.height) continue;
      uint32_t* target = picture.row(screenY);
      for (int x = 0; x < frame.Width; ++x) {
        const int screenX = frame.Left + x;
        if (screenX < 0 || screenX >= picture.width) continue;
        target[screenX] = colours[line[x]];
        if (line[x] == transparent && opacity != nullptr)
          (*opacity)[static_cast<size_t>(screenY) * picture.width + screenX] = 0;
      }
    }
    return true;
  }
}

bool decodeGif(const uint8_t* data, size_t size, Surface& out, std::vector<uint8_t>* opacity) {
  if (data == nullptr) return false;
  GifMemory memory{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&memory, readFromMemory, &error);
  if (gif == nullptr) return false;
  bool decoded = false;
  Surface picture;
  std::vector<uint8_t> found;
  if (DecodedPictureSizeAllowed(gif->SWidth, gif->SHeight))
    decoded = readFirstFrame(gif, picture, opacity != nullptr ? &found : nullptr);
  DGifCloseFile(gif, &error);
  if (!decoded) return false;
  out = std::move(picture);
  if (opacity != nullptr) *opacity = std::move(found);
  return true;
}

}  // namespace

bool DecodeGif(const uint8_t* data, size_t size, Surface& out) { return decodeGif(data, size, out, nullptr); }

bool DecodeGifOpacity(const uint8_t* data, size_t size, Surface& out, std::vector<uint8_t>& opacity) {
  return decodeGif(data, size, out, &opacity);
}

}  // namespace brontavel
