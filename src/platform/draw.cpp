// Drawing blocks: direct 2D drawing on one sprite, image or the back buffer.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/font8x16.h"
#include "platform/render.h"
#include "platform/render_raster.h"
#include "platform/render_spans.h"

namespace brontavel {
namespace {

bool inside(const Surface& s, int x, int y) {
  return x >= 0 && y >= 0 && x < s.width && y < s.height;
}

// Fills columns x0 up to but not including x1, clipped to the surface; a row outside it is
// ignored.
void fillRow(Surface& s, int y, int x0, int x1, uint32_t colour) {
  if (y < 0 || y >= s.height) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, s.width);
  FillSpan(s.row(y) + x0, x1 - x0, colour);
}

// Halves rounding down, where plain division rounds towards zero: -3 gives -2, not -1. The disc
// needs this for columns left of 0.
int64_t floorHalf(int64_t value) { return value >= 0 ? value / 2 : -((1 - value) / 2); }

// Destination index i of a stretch lands on origin + i (or origin - i when mirrored);
// these are the indices that land inside 0..size - 1.
void visibleRange(int origin, int extent, int size, int64_t& first, int64_t& last) {
  // The range runs from first up to but not including last, and is empty when first >= last. With
  // size 5, origin -3 and extent 10 give 3..7, landing on 0..4; origin 7 and extent -10 also give
  // 3..7, landing on 4 down to 0.
  const int64_t count = std::abs(static_cast<int64_t>(extent));
  if (extent > 0) {
    first = std::max<int64_t>(0, -static_cast<int64_t>(origin));
    last = std::min<int64_t>(count, static_cast<int64_t>(size) - origin);
  } else {
    first = std::max<int64_t>(0, static_cast<int64_t>(origin) - (size - 1));
    last = std::min<int64_t>(count, static_cast<int64_t>(origin) + 1);
  }
}

}  // namespace

// The surface is borrowed, not owned, and must stay alive until endDrawing or the next begin. On
// failure the target is null, and the drawing methods then do nothing.
bool Renderer::beginDrawing(int sprite) {
  drawing_ = targetSurface(sprite);
  return drawing_ != nullptr;
}

bool Renderer::beginDrawingOnImage(int image) {
  // A bad image number also drops whatever target was set before.
  drawing_ = isImage(image) ? images_[image].get() : nullptr;
  return drawing_ != nullptr;
}

void Renderer::endDrawing() { drawing_ = nullptr; }

void Renderer::plot(int x, int y, uint32_t colour) {
  if (drawing_ && !skipsDrawOn(drawing_) && inside(*drawing_, x, y)) drawing_->row(y)[x] = colour & 0xFFFFFF;
}

uint32_t Renderer::readPoint(int x, int y) const {
  if (drawing_ == nullptr || !inside(*drawing_, x, y)) return kInvalidColour;
  // The pixel may lack what skipped draws would have put there, so the read is recorded for the
  // renderer.
  if (skipsDrawOn(drawing_)) screenReadWhileSkipped_ = true;
  return drawing_->row(y)[x];
}

// Walks one pixel per step along the longer axis and derives the other coordinate from the step
// number. The end point is left out, so a line of length zero draws nothing. From (0,0) to (4,2)
// it sets (0,0), (1,1), (2,1) and (3,2).
void Renderer::drawLine(int x0, int y0, int x1, int y1, uint32_t colour) {
  if (drawing_ == nullptr || skipsDrawOn(drawing_)) return;
  colour &= 0xFFFFFF;
  const int64_t dx = static_cast<int64_t>(x1) - x0, dy = static_cast<int64_t>(y1) - y0;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  const int64_t steps = std::abs(major);
  if (steps == 0) return;
  const int majorStart = xMajor ? x0 : y0, minorStart = xMajor ? y0 : x0;
  const int majorSize = xMajor ? drawing_->width : drawing_->height;
  const int minorSize = xMajor ? drawing_->height : drawing_->width;
  // Only the steps whose major coordinate lies on the surface are walked, so a far-away
  // end point costs nothing.
  int64_t first = 0, last = 0;
  // The difference of two ints may not fit an int, which is what visibleRange takes, so it is
  // clamped before the cast.
  visibleRange(majorStart, static_cast<int>(std::clamp<int64_t>(major, -(int64_t{1} << 31) + 1, (int64_t{1} << 31) - 1)),
               majorSize, first, last);
  last = std::min(last, steps);
  const int majorSign = major > 0 ? 1 : -1;
  const int64_t minorSign = minor >= 0 ? 1 : -1, minorCount = std::abs(minor);
  for (int64_t i = first; i < last; ++i) {
    // Nearest minor position of step i, halves rounded up: the midpoint rule.
    const int64_t offset = (2 * i * minorCount + steps) / (2 * steps);
    const int64_t m = minorStart + minorSign * offset;
    // Skips the step instead of ending the loop, since the line may enter the surface further on.
    if (m < 0 || m >= minorSize) continue;
    const int a = majorStart + majorSign * static_cast<int>(i);
    const int x = xMajor ? a : static_cast<int>(m), y = xMajor ? static_cast<int>(m) : a;
    drawing_->row(y)[x] = colour;
  }
}

void Renderer::drawBox(int x, int y, int width, int height, uint32_t colour, bool filled) {
  if (drawing_ == nullptr || skipsDrawOn(drawing_) || width <= 0 || height <= 0) return;
  colour &= 0xFFFFFF;
  // The far edges are computed in 64 bits, as x + width can exceed an int, and are narrowed only
  // after clipping to the surface.
  const int64_t right = static_cast<int64_t>(x) + width, bottom = static_cast<int64_t>(y) + height;
  const int x1 = static_cast<int>(std::min<int64_t>(right, drawing_->width));
  const int y1 = static_cast<int>(std::min<int64_t>(bottom, drawing_->height));
  if (filled) {
    for (int row = std::max(y, 0); row < y1; ++row) fillRow(*drawing_, row, x, x1, colour);
    return;
  }
  fillRow(*drawing_, y, x, x1, colour);
  // The test against the height comes before the cast, so a bottom edge beyond the int range is
  // dropped and not wrapped round.
  if (bottom - 1 < drawing_->height) fillRow(*drawing_, static_cast<int>(bottom - 1), x, x1, colour);
  // The side columns pass over the corners again, which changes nothing as the colour is the same.
  for (int row = std::max(y, 0); row < y1; ++row) {
    if (inside(*drawing_, x, row)) drawing_->row(row)[x] = colour;
    if (right - 1 < drawing_->width && inside(*drawing_, static_cast<int>(right - 1), row))
      drawing_->row(row)[right - 1] = colour;
  }
}

void Renderer::drawDisc(int centreX, int centreY, int radius, uint32_t colour) {
  if (drawing_ == nullptr || skipsDrawOn(drawing_) || radius <= 0 || radius > 2 * kMaxObjectSide)
    return;
  colour &= 0xFFFFFF;
  // In doubled coordinates, so that pixel centres (x + 0.5) stay whole numbers: the disc
  // of radius r about the point (centreX, centreY) spans 2r pixels each way.
  const int64_t r2 = 4 * static_cast<int64_t>(radius) * radius;
  const int64_t top = std::max<int64_t>(static_cast<int64_t>(centreY) - radius, 0);
  const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(centreY) + radius, drawing_->height);
  for (int64_t y = top; y < bottom; ++y) {
    // Twice the distance from this row's pixel centre to the disc's centre. With radius 2 and
    // centre (2,2), row 0 has dy = -3, rest = 7 and half = 2, which fills columns 1 and 2; row 1
    // has half = 3 and fills 0 to 3.
    const int64_t dy = 2 * y + 1 - 2 * static_cast<int64_t>(centreY);
    const int64_t rest = r2 - dy * dy;
    if (rest < 0) continue;
    // The floating-point root is only a first guess; the two loops settle it on the exact whole
    // root.
    int64_t half = static_cast<int64_t>(std::sqrt(static_cast<double>(rest)));
    while (half * half > rest) --half;
    while ((half + 1) * (half + 1) <= rest) ++half;
    // Columns x with |2x + 1 - 2 centreX| <= half.
    const int64_t twiceCentre = 2 * static_cast<int64_t>(centreX);
    const int64_t x0 = floorHalf(twiceCentre - half);
    const int64_t x1 = floorHalf(twiceCentre - 1 + half) + 1;
    // The ends are clamped before the cast because they may not fit an int; fillRow does the final
    // clipping.
    fillRow(*drawing_, static_cast<int>(y),
            static_cast<int>(std::clamp<int64_t>(x0, -1, drawing_->width)),
            static_cast<int>(std::clamp<int64_t>(x1, -1, drawing_->width)), colour);
  }
}

void Renderer::drawText(int x, int y, std::string_view text, uint32_t front, uint32_t back) {
  if (drawing_ == nullptr || skipsDrawOn(drawing_)) return;
  front &= 0xFFFFFF;
  // Tested before back is cut to 24 bits, which could turn the special value into an ordinary
  // colour.
  const bool opaque = back != kNoBackColour;
  back &= 0xFFFFFF;
  for (size_t k = 0; k < text.size(); ++k) {
    const int64_t cellX = x + static_cast<int64_t>(k) * kFontWidth;
    // Cells run from left to right, so the first one past the right edge ends the text, while one
    // off the left edge is merely skipped.
    if (cellX >= drawing_->width) break;
    if (cellX + kFontWidth <= 0) continue;
    const uint8_t* rows = GlyphRows(static_cast<unsigned char>(text[k]));
    for (int row = 0; row < kFontHeight; ++row) {
      const int64_t py = static_cast<int64_t>(y) + row;
      if (py < 0 || py >= drawing_->height) continue;
      uint32_t* out = drawing_->row(static_cast<int>(py));
      for (int column = 0; column < kFontWidth; ++column) {
        const int64_t px = cellX + column;
        if (px < 0 || px >= drawing_->width) continue;
        // The highest bit of a glyph row is its leftmost pixel.
        if (rows[row] & (0x80 >> column))
          out[px] = front;
        else if (opaque)
          out[px] = back;
      }
    }
  }
}

// Goes through the visible destination pixels and looks up the nearest source pixel for each. A
// negative width or height mirrors: x or y is then the first column or row, and the drawing
// proceeds left or up from it.
void Renderer::drawSurfaceStretched(const Surface& pixels, Rect source, int x, int y, int width,
                                    int height) {
  if (drawing_ == nullptr || skipsDrawOn(drawing_) || source.width <= 0 || source.height <= 0 ||
      width == 0 || height == 0)
    return;
  // Drawing a surface onto itself reads pixels the stretch may already have written.
  Surface copy;
  const Surface* from = &pixels;
  if (&pixels == drawing_) {
    copy = pixels;
    from = &copy;
  }
  int64_t firstColumn, lastColumn, firstRow, lastRow;
  visibleRange(x, width, drawing_->width, firstColumn, lastColumn);
  visibleRange(y, height, drawing_->height, firstRow, lastRow);
  if (firstColumn >= lastColumn || firstRow >= lastRow) return;
  const int64_t columns = std::abs(static_cast<int64_t>(width));
  const int64_t rows = std::abs(static_cast<int64_t>(height));
  const int stepX = width > 0 ? 1 : -1, stepY = height > 0 ? 1 : -1;
  // Source column of every visible destination column; -1 where it falls off the source.
  std::vector<int> sourceColumn(static_cast<size_t>(lastColumn - firstColumn));
  for (int64_t i = firstColumn; i < lastColumn; ++i) {
    // Since i is never negative, the division rounds down: 4 source columns over 8 give offsets
    // 0,0,1,1,2,2,3,3, and over 2 give 0,2.
    const int64_t sx = source.x + i * source.width / columns;
    sourceColumn[i - firstColumn] = sx >= 0 && sx < from->width ? static_cast<int>(sx) : -1;
  }
  // Source columns one after another, as of a mirror or a copy at the same width: rows copy
  // as runs.
  const int64_t visibleColumns = lastColumn - firstColumn;
  // The early return above guarantees a first entry. A -1 anywhere breaks the sequence, so a run
  // lies wholly inside the source.
  bool run = sourceColumn[0] >= 0;
  for (int64_t i = 1; i < visibleColumns && run; ++i) run = sourceColumn[i] == sourceColumn[0] + i;
  // Each destination row comes from one source row, which no other row writes.
  Surface& target = *drawing_;
  // Bands count from 0, so firstRow is added back inside.
  inBands(0, static_cast<int>(lastRow - firstRow), (lastRow - firstRow) * (lastColumn - firstColumn),
          [&](int, int begin, int end) {
            for (int64_t j = firstRow + begin; j < firstRow + end; ++j) {
              const int64_t sy = source.y + j * source.height / rows;
              // Destination pixels whose source falls outside the surface keep what they had.
              if (sy < 0 || sy >= from->height) continue;
              const uint32_t* in = from->row(static_cast<int>(sy));
              uint32_t* out = target.row(y + stepY * static_cast<int>(j));
              if (run) {
                const uint32_t* first = in + sourceColumn[0];
                // When mirrored, the last visible index lands furthest left, so the reversed copy
                // starts writing at x - (lastColumn - 1).
                if (stepX > 0)
                  std::copy(first, first + visibleColumns, out + x + firstColumn);
                else
                  std::reverse_copy(first, first + visibleColumns, out + x - (lastColumn - 1));
                continue;
              }
              for (int64_t i = firstColumn; i < lastColumn; ++i) {
                const int sx = sourceColumn[i - firstColumn];
                if (sx >= 0) out[x + stepX * static_cast<int>(i)] = in[sx];
              }
            }
          });
}

void Renderer::drawImageStretched(int image, Rect source, int x, int y, int width, int height) {
  if (const Surface* pixels = imageSurface(image))
    drawSurfaceStretched(*pixels, source, x, y, width, height);
}

void Renderer::drawSpriteStretched(int sprite, Rect source, int x, int y, int width, int height) {
  if (const Sprite* found = findSprite(sprite))
    drawSurfaceStretched(found->pixels, source, x, y, width, height);
}

}  // namespace brontavel
