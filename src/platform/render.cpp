// The renderer's object store (sprites, 3D sprites and images by number), sprite displays,
// grabbing, copying and saving.
#include "platform/render.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "platform/files.h"
#include "platform/picture.h"
#include "platform/render_raster.h"
#include "platform/render_spans.h"

namespace brontavel {
namespace {

constexpr size_t kObjectCount = static_cast<size_t>(kLastObjectNumber) + 1;

bool validNumber(int number) { return number >= 0 && number <= kLastObjectNumber; }

bool validSize(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxObjectSide && height <= kMaxObjectSide;
}

// One axis of clipCopy, in 64 bits: positions anywhere in the int range must not overflow.
// False when nothing is left.
inline bool clipAxis(int64_t& source, int64_t& at, int64_t& length, int64_t sourceSize,
                     int64_t targetSize) {
  if (source < 0) { at -= source; length += source; source = 0; }
  if (at < 0) { source -= at; length += at; at = 0; }
  length = std::min({length, sourceSize - source, targetSize - at});
  return length > 0;
}

// Cuts a width x height copy from (sourceX, sourceY) of a sourceWidth x sourceHeight
// surface to (x, y) of a targetWidth x targetHeight one; false when nothing is left.
bool clipCopy(int& sourceX, int& sourceY, int& x, int& y, int& width, int& height,
              int sourceWidth, int sourceHeight, int targetWidth, int targetHeight) {
  int64_t sx = sourceX, sy = sourceY, tx = x, ty = y, w = width, h = height;
  const bool across = clipAxis(sx, tx, w, sourceWidth, targetWidth);
  if (!clipAxis(sy, ty, h, sourceHeight, targetHeight) || !across) return false;
  sourceX = static_cast<int>(sx);
  sourceY = static_cast<int>(sy);
  x = static_cast<int>(tx);
  y = static_cast<int>(ty);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// A display position moved by the part of an area cut off on its left or top.
inline int64_t movedBy(int64_t position, int64_t cut) {
  return std::clamp<int64_t>(position + cut, INT32_MIN, INT32_MAX);
}

}  // namespace

Renderer::Renderer(int width, int height)
    : backBuffer_(std::clamp(width, 1, kMaxObjectSide), std::clamp(height, 1, kMaxObjectSide)),
      sprites_(kObjectCount),
      sprites3D_(kObjectCount),
      images_(kObjectCount),
      spanRows_(1) {}

Renderer::~Renderer() = default;

void Renderer::setThreads(int threads) {
  if (threads <= 0) threads = DefaultRenderThreads(static_cast<int64_t>(backBuffer_.pixels.size()));
  threads = std::min(threads, kMaxRenderThreads);
  if (threads == this->threads()) return;
  workers_ = threads > 1 ? std::make_unique<RenderWorkers>(threads) : nullptr;
  spanRows_.resize(static_cast<size_t>(threads));
}

int Renderer::threads() const { return workers_ ? workers_->threads() : 1; }

void Renderer::clear(uint32_t colour) {
  if (screenDrawsSkipped_) return;
  const int width = backBuffer_.width;
  inBands(0, backBuffer_.height, static_cast<int64_t>(backBuffer_.pixels.size()),
          [&](int, int begin, int end) {
            FillSpan(backBuffer_.row(begin), (end - begin) * width, colour & 0xFFFFFF);
          });
}

Renderer::Sprite* Renderer::findSprite(int number) {
  return validNumber(number) ? sprites_[number].get() : nullptr;
}

const Renderer::Sprite* Renderer::findSprite(int number) const {
  return validNumber(number) ? sprites_[number].get() : nullptr;
}

Surface* Renderer::targetSurface(int target) {
  if (target == kBackBuffer) return &backBuffer_;
  Sprite* sprite = findSprite(target);
  return sprite ? &sprite->pixels : nullptr;
}

bool Renderer::setSprite(int number, Surface pixels) {
  if (!validNumber(number) || !validSize(pixels.width, pixels.height)) return false;
  for (uint32_t& pixel : pixels.pixels) pixel &= 0xFFFFFF;
  auto& slot = sprites_[number];
  uint32_t key = 0;
  if (slot) {
    key = slot->key;
    if (drawing_ == &slot->pixels) drawing_ = nullptr;
  }
  slot = std::make_unique<Sprite>();
  slot->pixels = std::move(pixels);
  slot->key = key;
  return true;
}

bool Renderer::createSprite(int number, int width, int height, bool /*texture*/) {
  if (!validSize(width, height)) return false;
  if (!setSprite(number, Surface(width, height))) return false;
  sprites_[number]->key = 0;
  return true;
}

bool Renderer::createSpriteFromPicture(int number, const uint8_t* data, size_t size,
                                       bool /*texture*/) {
  Surface decoded;
  if (!validNumber(number) || data == nullptr || !DecodePicture(data, size, decoded)) return false;
  if (!setSprite(number, std::move(decoded))) return false;
  sprites_[number]->key = 0;
  return true;
}

bool Renderer::createSpriteFromSurface(int number, const Surface& pixels, bool /*texture*/) {
  if (pixels.pixels.size() != static_cast<size_t>(pixels.width) * std::max(pixels.height, 0))
    return false;
  if (!setSprite(number, pixels)) return false;
  sprites_[number]->key = 0;
  return true;
}

bool Renderer::copySprite(int from, int to, bool /*texture*/) {
  const Sprite* source = findSprite(from);
  if (source == nullptr || !validNumber(to)) return false;
  if (from == to) return true;
  const uint32_t key = source->key;
  if (!setSprite(to, source->pixels)) return false;
  sprites_[to]->key = key;
  return true;
}

bool Renderer::grabSprite(int number, int x, int y, int width, int height, bool /*texture*/) {
  const Surface* source = targetSurface(grabSource_);
  if (source == nullptr || !validNumber(number) || !validSize(width, height)) return false;
  int sourceX = x, sourceY = y, targetX = 0, targetY = 0, w = width, h = height;
  // A grab of the skipped screen copies nothing: it would take stale pixels either way, and
  // what an effect grabs from the screen it grabs again before a drawn frame shows it.
  const bool inside = clipCopy(sourceX, sourceY, targetX, targetY, w, h, source->width,
                               source->height, width, height) &&
                      !skipsDrawOn(source);
  // A sprite grabbed again at its size (every frame, as the sine scrollers' colour band
  // does) keeps its pixels' storage: the same result as a new sprite, without allocating,
  // zeroing and masking a whole new surface.
  Sprite* again = findSprite(number);
  if (again != nullptr && &again->pixels != source && again->pixels.width == width &&
      again->pixels.height == height) {
    if ((!inside || w != width || h != height) && !skipsDrawOn(source))
      std::fill(again->pixels.pixels.begin(), again->pixels.pixels.end(), 0u);
    if (inside)
      inBands(0, h, static_cast<int64_t>(w) * h, [&](int, int begin, int end) {
        for (int row = begin; row < end; ++row)
          CopyColoursSpan(again->pixels.row(targetY + row) + targetX,
                          source->row(sourceY + row) + sourceX, w, simd_);
      });
    again->clipped = false;
    again->clip = {};
    if (drawing_ == &again->pixels) drawing_ = nullptr;
    return true;
  }
  Surface area(width, height);
  if (inside) {
    for (int row = 0; row < h; ++row)
      std::memcpy(area.row(targetY + row) + targetX, source->row(sourceY + row) + sourceX,
                  static_cast<size_t>(w) * sizeof(uint32_t));
  }
  return setSprite(number, std::move(area));
}

void Renderer::setGrabSource(int source) { grabSource_ = source; }

void Renderer::freeSprite(int number) {
  Sprite* sprite = findSprite(number);
  if (sprite == nullptr) return;
  if (drawing_ == &sprite->pixels) drawing_ = nullptr;
  sprites_[number].reset();
}

bool Renderer::isSprite(int number) const { return findSprite(number) != nullptr; }

int Renderer::spriteWidth(int number) const {
  const Sprite* sprite = findSprite(number);
  return sprite ? sprite->pixels.width : 0;
}

int Renderer::spriteHeight(int number) const {
  const Sprite* sprite = findSprite(number);
  return sprite ? sprite->pixels.height : 0;
}

Surface* Renderer::spriteSurface(int number) {
  Sprite* sprite = findSprite(number);
  return sprite ? &sprite->pixels : nullptr;
}

void Renderer::setSpriteTransparentColour(int sprite, uint8_t red, uint8_t green, uint8_t blue) {
  setSpriteKey(sprite, (static_cast<uint32_t>(red) << 16) | (green << 8) | blue);
}

void Renderer::setSpriteKey(int sprite, uint32_t colour) {
  if (Sprite* found = findSprite(sprite)) found->key = colour & 0xFFFFFF;
}

uint32_t Renderer::spriteKey(int sprite) const {
  const Sprite* found = findSprite(sprite);
  return found ? found->key : 0;
}

void Renderer::clipSprite(int number, int x, int y, int width, int height) {
  Sprite* sprite = findSprite(number);
  if (sprite == nullptr) return;
  sprite->clipped = true;
  sprite->clip = {x, y, width, height};
}

void Renderer::unclipSprite(int number) {
  if (Sprite* sprite = findSprite(number)) sprite->clipped = false;
}

void Renderer::setDisplayTarget(int target) { displayTarget_ = target; }

void Renderer::blit(int number, int x, int y, bool keyed) {
  const Sprite* sprite = findSprite(number);
  Surface* target = targetSurface(displayTarget_);
  if (sprite == nullptr || target == nullptr || skipsDrawOn(target)) return;
  const Rect whole{0, 0, sprite->pixels.width, sprite->pixels.height};
  copyArea(*sprite, *target, sprite->clipped ? sprite->clip : whole, x, y, keyed);
}

void Renderer::copyArea(const Sprite& sprite, Surface& target, Rect area, int x, int y,
                        bool keyed) {
  // The area is cut to the sprite first, so its parts outside show nothing; a part cut off
  // on the left or top moves the display position along with it.
  int sourceX = area.x, sourceY = area.y, width = area.width, height = area.height;
  int cutX = 0, cutY = 0;
  if (!clipCopy(sourceX, sourceY, cutX, cutY, width, height, sprite.pixels.width,
                sprite.pixels.height, kMaxObjectSide * 2, kMaxObjectSide * 2))
    return;
  x = static_cast<int>(movedBy(x, cutX));
  y = static_cast<int>(movedBy(y, cutY));
  if (!clipCopy(sourceX, sourceY, x, y, width, height, sprite.pixels.width,
                sprite.pixels.height, target.width, target.height))
    return;
  // Displaying a sprite onto itself reads rows that the copy may already have written.
  const bool sameSurface = &target == &sprite.pixels;
  Surface copy;
  const Surface* source = &sprite.pixels;
  if (sameSurface) {
    copy = sprite.pixels;
    source = &copy;
  }
  // Held in locals: the rows' stores could alias the key and the surfaces' fields, which
  // would otherwise be read again for every row of the many narrow columns of a sine scroller.
  const uint32_t key = sprite.key;
  const int simd = simd_;
  const size_t sourceStride = static_cast<size_t>(source->width);
  const size_t targetStride = static_cast<size_t>(target.width);
  inBands(0, height, static_cast<int64_t>(width) * height, [&](int, int begin, int end) {
    const uint32_t* in = source->row(sourceY + begin) + sourceX;
    uint32_t* out = target.row(y + begin) + x;
    for (int row = begin; row < end; ++row, in += sourceStride, out += targetStride) {
      if (keyed)
        CopyKeyedSpan(out, in, width, key, simd);
      else
        CopySpan(out, in, width, simd);
    }
  });
}

void Renderer::showSpriteColumns(int number, int sourceY, int width, int height,
                                 const SpriteColumn* columns, size_t count, bool keyed) {
  const Sprite* sprite = findSprite(number);
  Surface* target = targetSurface(displayTarget_);
  if (sprite == nullptr || target == nullptr || columns == nullptr || skipsDrawOn(target)) return;
  if (target == &sprite->pixels) {
    // Each column reads what the ones before it wrote, as separate displays would.
    for (size_t i = 0; i < count; ++i)
      copyArea(*sprite, *target, {columns[i].sourceX, sourceY, width, height}, columns[i].x,
               columns[i].y, keyed);
    return;
  }
  // The rows are the same for every column: cut to the sprite once, as copyArea does.
  const int64_t spriteWidth = sprite->pixels.width, spriteHeight = sprite->pixels.height;
  int64_t rowsFrom = sourceY, cutY = 0, rows = height;
  if (!clipAxis(rowsFrom, cutY, rows, spriteHeight, kMaxObjectSide * 2)) return;
  struct Cut {
    int sx, sy, x, y, w, h;
  };
  std::vector<Cut> cuts;
  cuts.reserve(count);
  int top = target->height, bottom = 0;
  int64_t pixels = 0;
  for (size_t i = 0; i < count; ++i) {
    int64_t sx = columns[i].sourceX, cutX = 0, w = width;
    if (!clipAxis(sx, cutX, w, spriteWidth, kMaxObjectSide * 2)) continue;
    int64_t x = movedBy(columns[i].x, cutX), y = movedBy(columns[i].y, cutY);
    int64_t sy = rowsFrom, h = rows;
    if (!clipAxis(sx, x, w, spriteWidth, target->width) ||
        !clipAxis(sy, y, h, spriteHeight, target->height))
      continue;
    cuts.push_back({static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(x),
                    static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)});
    pixels += w * h;
    top = std::min(top, cuts.back().y);
    bottom = std::max(bottom, cuts.back().y + cuts.back().h);
  }
  const uint32_t key = sprite->key;
  auto copyPixels = [&](uint32_t* out, const uint32_t* in, int w) {
    if (w == 1) {
      if (!keyed || (*in & 0xFFFFFF) != key) *out = *in;
    } else if (keyed) {
      CopyKeyedSpan(out, in, w, key, simd_);
    } else {
      CopySpan(out, in, w, simd_);
    }
  };
  auto source = [&](const Cut& cut, int y) { return sprite->pixels.row(cut.sy + (y - cut.y)) + cut.sx; };
  // Columns that share no target column leave the same pixels in any order: each is copied
  // down its own rows, without the bookkeeping of the row-by-row order below. Columns given
  // from left to right, as the scrollers give them, need no sorting to show it.
  auto apartInOrder = [&](auto at) {
    for (size_t k = 1; k < cuts.size(); ++k)
      if (cuts[at(k - 1)].x + cuts[at(k - 1)].w > cuts[at(k)].x) return false;
    return true;
  };
  bool apart = apartInOrder([](size_t k) { return k; });
  if (!apart) {
    std::vector<uint32_t> byLeft(cuts.size());
    std::iota(byLeft.begin(), byLeft.end(), 0u);
    std::sort(byLeft.begin(), byLeft.end(), [&](uint32_t a, uint32_t b) { return cuts[a].x < cuts[b].x; });
    apart = apartInOrder([&](size_t k) { return byLeft[k]; });
  }
  // Eight columns one pixel wide from cut k on, each right of the one before.
  auto groupable = [&](size_t k) {
    for (size_t j = 0; j < 8; ++j)
      if (cuts[k + j].w != 1 || cuts[k + j].x != cuts[k].x + static_cast<int>(j)) return false;
    return true;
  };
  if (apart) {
    inBands(top, bottom, pixels, [&](int, int begin, int end) {
      const size_t targetStride = static_cast<size_t>(target->width);
      const size_t sourceStride = static_cast<size_t>(sprite->pixels.width);
      // Held in a local, out of reach of the rows' stores; unkeyed columns copy every pixel.
      const uint32_t columnKey = keyed ? key : kNoColourKey;
      for (size_t k = 0; k < cuts.size(); ++k) {
        // Eight columns one pixel wide side by side, a sine scroller's or the copper tile's,
        // go as one group.
        if (k + 8 <= cuts.size() && groupable(k)) {
          ColumnGroup group;
          for (int j = 0; j < 8; ++j) {
            const Cut& cut = cuts[k + j];
            group.start[j] = static_cast<int32_t>(static_cast<int64_t>(cut.sy) * sourceStride + cut.sx);
            group.top[j] = cut.y;
            group.rows[j] = cut.h;
          }
          CopyColumnGroup(target->pixels.data() + cuts[k].x, targetStride, sprite->pixels.pixels.data(),
                          sourceStride, group, begin, end, columnKey, simd_);
          k += 7;
          continue;
        }
        const Cut& cut = cuts[k];
        const int first = std::max(begin, cut.y), last = std::min(end, cut.y + cut.h);
        if (first >= last) continue;
        uint32_t* out = target->row(first) + cut.x;
        const uint32_t* in = source(cut, first);
        if (cut.w == 1) {
          // The rest of the columns one pixel wide: one pixel a row.
          CopyKeyedColumn(out, targetStride, in, sourceStride, last - first, columnKey);
          continue;
        }
        for (int y = first; y < last; ++y, out += targetStride, in += sourceStride) copyPixels(out, in, cut.w);
      }
    });
    return;
  }
  // Row by row, the columns in their order within each row: every pixel ends as the last
  // column covering it leaves it, as column after column would, while the writes run along
  // the target's rows instead of down its columns, one cache line each.
  // The columns by their first row, so each row looks only at the columns that cover it.
  std::vector<uint32_t> byTop(cuts.size());
  std::iota(byTop.begin(), byTop.end(), 0u);
  std::stable_sort(byTop.begin(), byTop.end(), [&](uint32_t a, uint32_t b) { return cuts[a].y < cuts[b].y; });
  inBands(top, bottom, pixels, [&](int, int begin, int end) {
    // The columns covering the row, in their own order.
    std::vector<uint32_t> covering;
    for (uint32_t i = 0; i < cuts.size(); ++i)
      if (cuts[i].y <= begin && begin < cuts[i].y + cuts[i].h) covering.push_back(i);
    size_t next = static_cast<size_t>(
        std::upper_bound(byTop.begin(), byTop.end(), begin, [&](int row, uint32_t i) { return row < cuts[i].y; }) -
        byTop.begin());
    for (int y = begin; y < end; ++y) {
      if (y > begin) {
        std::erase_if(covering, [&](uint32_t i) { return y >= cuts[i].y + cuts[i].h; });
        for (; next < byTop.size() && cuts[byTop[next]].y == y; ++next)
          covering.insert(std::upper_bound(covering.begin(), covering.end(), byTop[next]), byTop[next]);
      }
      uint32_t* out = target->row(y);
      for (uint32_t index : covering) copyPixels(out + cuts[index].x, source(cuts[index], y), cuts[index].w);
    }
  });
}

void Renderer::showSprite(int number, int x, int y) { blit(number, x, y, false); }

void Renderer::showSpriteKeyed(int number, int x, int y) { blit(number, x, y, true); }

bool Renderer::saveBmp(int number, const std::string& path) const {
  const Surface* surface = &backBuffer_;
  if (number != kBackBuffer) {
    const Sprite* sprite = findSprite(number);
    if (sprite == nullptr) return false;
    surface = &sprite->pixels;
  }
  const std::vector<uint8_t> file = EncodeBmp(*surface);
  if (file.empty()) return false;
  FILE* out = OpenFile(path, "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    RemoveFile(path);
    return false;
  }
  return true;
}

bool Renderer::createImageFromPicture(int number, const uint8_t* data, size_t size) {
  Surface decoded;
  if (!validNumber(number) || data == nullptr || !DecodePicture(data, size, decoded)) return false;
  return createImageFromSurface(number, decoded);
}

bool Renderer::createImageFromSurface(int number, const Surface& pixels) {
  if (!validNumber(number) || !validSize(pixels.width, pixels.height) ||
      pixels.pixels.size() != static_cast<size_t>(pixels.width) * pixels.height)
    return false;
  auto& slot = images_[number];
  if (slot && drawing_ == slot.get()) drawing_ = nullptr;
  slot = std::make_unique<Surface>(pixels);
  for (uint32_t& pixel : slot->pixels) pixel &= 0xFFFFFF;
  return true;
}

bool Renderer::resizeImage(int number, int width, int height) {
  if (!isImage(number) || !validSize(width, height)) return false;
  Surface resized = ResizeSmooth(*images_[number], width, height);
  if (resized.width != width || resized.height != height) return false;
  return createImageFromSurface(number, resized);
}

void Renderer::freeImage(int number) {
  if (!isImage(number)) return;
  if (drawing_ == images_[number].get()) drawing_ = nullptr;
  images_[number].reset();
}

bool Renderer::isImage(int number) const { return validNumber(number) && images_[number]; }

const Surface* Renderer::imageSurface(int number) const {
  return isImage(number) ? images_[number].get() : nullptr;
}

}  // namespace brontavel
