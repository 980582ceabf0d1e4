/*
 * Builds up to eight scrolling lines and moves and draws them each frame. A build renders the text
 * without its control codes into sprite slices and keeps the raw text beside them. Each frame Move
 * shifts x left and rawPos up by the same speed; rawPos picks a character of the raw text, and a
 * caret there goes to RunScrollerCode, which may change speed, pause, position or wave. Wave then
 * sets the vertical offset, a text that has left the screen starts over, and the line is drawn
 * either straight to the screen or through the gradient on a work sprite.
 */
#include "effects/text/text_scroller.h"

#include <algorithm>

#include "core/slot_fields.h"
#include "fxlib/fonts.h"
#include "fxlib/numeric.h"
#include "platform/platform.h"
#include "platform/render.h"

namespace brontavel {
namespace {

constexpr uint8_t kCaret = '^';
// A full wave takes 360 / 4 = 90 frames.
constexpr int kWaveStep = 4;  // degrees per frame
// Slices of the text sprite hold whole cells.
static_assert(kMaxObjectSide % 32 == 0);

struct CellLayout {
  int cell = 0;  // 0: the picture is too low for any font
  int cellsPerRow = 0;
};

// Tested from the largest font down, so a picture 60 pixels high gives 16-pixel cells, 20 to a
// row.
CellLayout LayoutFromPictureHeight(int height) {
  if (height >= 100) return {32, 10};
  if (height >= 48) return {16, 20};
  if (height >= 9) return {8, 40};
  return {};
}

// Kinds repeat the three fonts in groups of three: 2, 5 and 8 all give the F16 picture. The kind
// must be at least 1, or the index turns negative; LoadTextScrollers lets only 1 to 9 through.
DataField FontPictureOfKind(int32_t kind) {
  static constexpr DataField fonts[3] = {F08Fields::picture, F16Fields::picture,
                                         F32Fields::picture};
  return fonts[(kind - 1) % 3];
}

// Leaves the three colour sprites alone, so a rebuild finds them again.
void FreeTextSprite(Renderer& renderer, TextScroller& s) {
  for (int slice : s.textSprite) renderer.freeSprite(slice);
  s.textSprite.clear();
  s.cleanText.clear();
  s.built = false;
}

// Copies each character's glyph from the decoded font into the slices of the text sprite.
bool RenderTextSprite(EffectContext& context, TextScroller& s, int fontImage, CellLayout layout,
                      int stride) {
  Renderer& renderer = context.renderer;
  for (int64_t sliceStart = 0; sliceStart < s.textWidth; sliceStart += kMaxObjectSide) {
    const int width = static_cast<int>(std::min<int64_t>(kMaxObjectSide, s.textWidth - sliceStart));
    const int slice = NextFreeObjectNumber(context);
    // Slices made before a failure are already listed in textSprite, so the caller can release
    // them with FreeTextSprite.
    if (slice == kNoObjectNumber || !renderer.createSprite(slice, width, s.cell, true)) return false;
    s.textSprite.push_back(slice);
    renderer.beginDrawing(slice);
    // Exact divisions: each slice starts on a cell boundary, so no glyph is split between two
    // slices.
    const int first = static_cast<int>(sliceStart / s.cell);
    const int last = static_cast<int>((sliceStart + width) / s.cell);
    for (int j = first; j < last; ++j) {
      // The font starts at the space, character 32. With 20 cells per row 'A' (65) has index 33,
      // so column 13 of row 1.
      const int index = static_cast<uint8_t>(s.cleanText[j]) - 32;
      const int column = index % layout.cellsPerRow, row = index / layout.cellsPerRow;
      renderer.drawImageStretched(fontImage, {column * stride, row * s.cell, s.cell, s.cell},
                                  static_cast<int>(j * s.cell - sliceStart), 0, s.cell, s.cell);
    }
    renderer.endDrawing();
  }
  return true;
}

// The gradient stretched to W x cell, and the work and mask surfaces of the same size.
void CreateColourSprites(EffectContext& context, TextScroller& s) {
  Renderer& renderer = context.renderer;
  const int W = context.screen.W;
  const PictureBytes gradient = SlotPicture(context, FXTFields::picture);
  const int image = NextFreeObjectNumber(context);
  const bool decoded = image != kNoObjectNumber &&
                       renderer.createImageFromPicture(image, gradient.data, gradient.size);
  int sprites[3] = {};
  bool created = true;
  for (int& sprite : sprites) {
    sprite = NextFreeObjectNumber(context);
    created = created && sprite != kNoObjectNumber && renderer.createSprite(sprite, W, s.cell, true);
  }
  if (created && decoded) {
    const Surface* picture = renderer.imageSurface(image);
    renderer.beginDrawing(sprites[0]);
    renderer.drawImageStretched(image, {0, 0, picture->width, picture->height}, 0, 0, W, s.cell);
    renderer.endDrawing();
  }
  if (decoded) renderer.freeImage(image);
  if (!created) {
    for (int sprite : sprites) renderer.freeSprite(sprite);
    return;
  }
  s.gradientSprite = sprites[0];
  s.workSprite = sprites[1];
  s.maskSprite = sprites[2];
  // DrawColourText wraps the gradient in one direction only, so a negative speed is made to stand
  // still.
  s.colourSpeed = std::max(s.colourSpeed, 0);
}

void ShowTextSprite(Renderer& renderer, const TextScroller& s, int x, int y) {
  for (size_t i = 0; i < s.textSprite.size(); ++i) {
    renderer.showSpriteKeyed(s.textSprite[i], static_cast<int>(x + int64_t{kMaxObjectSide} * i), y);
  }
}

// The slot's y may lie anywhere: the wave moves it within the int range.
int32_t WavedY(const TextScroller& s) { return clampToInt32(int64_t{s.y} + s.waveOffset); }

// A pause or a speed of 0 stops x and rawPos together, and no code is read meanwhile.
void Move(TextScrollers& scrollers, EffectContext& context, int k) {
  TextScroller& s = scrollers.scrollers[k];
  if (s.pause < 1 && s.speed > 0) {
    // A slot's speed may be any positive number: the positions saturate.
    s.x = clampToInt32(int64_t{s.x} - s.speed);
    s.rawPos = clampToInt32(int64_t{s.rawPos} + s.speed);
    // The 1-based raw character now due. With W = 320 and 16-pixel cells, rawPos 368 gives (16 +
    // 368 - 320) / 16 = 4.
    const int c = divideTowardZero(
        clampToInt32(int64_t{s.cell} + s.rawPos - context.screen.W), s.cell);
    if (c >= 1 && c <= static_cast<int>(s.rawText.size()) &&
        static_cast<uint8_t>(s.rawText[c - 1]) == kCaret) {
      RunScrollerCode(scrollers, context, k, c);
    }
  } else if (s.pause > 0) {
    --s.pause;
  }
}

void Wave(TextScroller& s) {
  if (s.amplitude == 0) return;
  // A fade takes one pixel off the amplitude per frame. On its last frame the amplitude is 0 and
  // so is the offset worked out below, which leaves the line at rest before the early return takes
  // over.
  if (s.fadeCount != 0) {
    --s.fadeCount;
    s.amplitude = s.fadeCount;
  }
  // Kept within one turn: the sine is the same and the angle never overflows.
  s.angle = (s.angle + kWaveStep) % 360;
  s.waveOffset = rnd(dsin(static_cast<float>(s.angle)) * static_cast<float>(s.amplitude));
}

void DrawColourText(EffectContext& context, TextScroller& s) {
  Renderer& renderer = context.renderer;
  const int W = context.screen.W;
  // The mask is W wide, so placed at x - W it ends where the text begins. With x = 352 and W = 320
  // it would start at 32 and leave a strip of gradient bare, hence the 0.
  const int left = s.x > W ? 0 : s.x - W;
  // The order matters: gradient first, text over it, masks over both, and only then the finished
  // strip to the back buffer.
  renderer.setDisplayTarget(s.workSprite);
  if (s.vertical) {
    s.gradientY -= static_cast<float>(s.colourSpeed) / 8.0f;
    // Two copies one cell apart cover the strip at any gradientY between -cell and 0. Speed 4
    // moves half a pixel per frame, so a 16-pixel cell repeats after 32 frames.
    if (s.gradientY <= static_cast<float>(-s.cell)) s.gradientY = 0;
    renderer.showSprite(s.gradientSprite, 0, rnd(s.gradientY));
    renderer.showSprite(s.gradientSprite, 0, rnd(s.gradientY + static_cast<float>(s.cell)));
  } else {
    const int64_t gradientX = int64_t{s.gradientX} + s.colourSpeed;
    // Falls back to 0 rather than keeping the excess: 318 + 4 with W = 320 gives 0. The second
    // copy, W to the left, fills the part the first has moved away from.
    s.gradientX = gradientX >= W ? 0 : static_cast<int32_t>(gradientX);
    renderer.showSprite(s.gradientSprite, s.gradientX, 0);
    renderer.showSprite(s.gradientSprite, s.gradientX - W, 0);
  }
  ShowTextSprite(renderer, s, s.x, 0);
  // Blanks everything left of the text's start and right of its end.
  renderer.showSprite(s.maskSprite, left, 0);
  renderer.showSprite(s.maskSprite, s.x + s.textWidth, 0);
  renderer.setDisplayTarget(kBackBuffer);
  renderer.showSpriteKeyed(s.workSprite, 0, WavedY(s));
}

}  // namespace

// Upper case comes first because RunScrollerCode and ScrollCleanText compare code letters with
// capitals.
std::string ScrollRawText(std::string_view text) {
  std::string raw(text);
  for (char& c : raw) c = static_cast<char>(FontUpperCase(static_cast<uint8_t>(c)));
  return raw;
}

std::string ScrollCleanText(std::string_view rawText) {
  std::string clean;
  for (size_t i = 0; i < rawText.size();) {
    if (static_cast<uint8_t>(rawText[i]) != kCaret) {
      clean += rawText[i++];
    } else {
      // "AB^P3CD^R12E" becomes "ABCDE". A code cut off by the end of the text just carries i past
      // the end and stops the loop.
      i += i + 1 < rawText.size() && rawText[i + 1] == 'R' ? 4 : 3;
    }
  }
  return clean;
}

void BuildTextScroller(TextScrollers& scrollers, EffectContext& context, int k,
                       const PictureBytes& font, int32_t speed, int32_t y, int32_t colourSpeed,
                       std::string_view text) {
  if (k < 0 || k >= kTextScrollerCount) return;
  Renderer& renderer = context.renderer;
  TextScroller& s = scrollers.scrollers[k];
  // Freed before anything can fail, so a build that gives up leaves the scroller unbuilt and
  // DrawTextScrollers skips it.
  FreeTextSprite(renderer, s);

  const int fontImage = NextFreeObjectNumber(context);
  if (fontImage == kNoObjectNumber || !renderer.createImageFromPicture(fontImage, font.data, font.size))
    return;
  const Surface* picture = renderer.imageSurface(fontImage);
  const CellLayout layout = LayoutFromPictureHeight(picture->height);
  if (layout.cell == 0) {
    renderer.freeImage(fontImage);
    return;
  }
  // Width of one font column, which may exceed the cell: a 640-pixel picture with 16-pixel cells
  // has 640 / 20 = 32, and the glyph is the left 16 of them.
  const int stride = (picture->width - picture->width % layout.cell) / layout.cellsPerRow;

  s.cell = layout.cell;
  s.rawText = ScrollRawText(text);
  s.cleanText = ScrollCleanText(s.rawText);
  s.textWidth = static_cast<int32_t>(s.cleanText.size()) * s.cell;
  // Both start two cells beyond the right edge; from there x falls while rawPos rises.
  s.x = s.rawPos = context.screen.W + 2 * s.cell;
  s.speed = speed;
  s.y = y;
  const bool rendered = RenderTextSprite(context, s, fontImage, layout, stride);
  renderer.freeImage(fontImage);
  if (!rendered) {
    FreeTextSprite(renderer, s);
    return;
  }
  s.built = true;

  if (colourSpeed == 0) return;
  // The colour sprites are made once. A rebuild reuses them and keeps the colour speed they were
  // made with.
  if (s.gradientSprite == 0) {
    s.colourSpeed = colourSpeed;
    CreateColourSprites(context, s);
  }
  if (s.gradientSprite == 0) return;
  // The gradient shows through the white of the letters.
  for (int slice : s.textSprite) renderer.setSpriteTransparentColour(slice, 255, 255, 255);
}

void LoadTextScrollers(TextScrollers& scrollers, EffectContext& context) {
  const Slots& slots = context.slots;
  for (int k = 0; k < kTextScrollerCount; ++k) {
    const uint32_t record = static_cast<uint32_t>(k);
    const int32_t kind = slots.int32(TXTFields::kind, record);
    if (kind < 1 || kind > 9) continue;
    TextScroller& s = scrollers.scrollers[k];
    // Kinds 4 to 6 move the gradient sideways and 7 to 9 up. Whether there is a gradient at all
    // depends on colourSpeed, not on the kind.
    if (kind >= 4) s.vertical = kind >= 7 ? 1 : 0;
    const PictureBytes font = SlotPicture(context, FontPictureOfKind(kind));
    BuildTextScroller(scrollers, context, k, font, slots.int32(TXTFields::speed, record),
                      slots.int32(TXTFields::y, record),
                      slots.int32(TXTFields::colourSpeed, record),
                      slots.text(TXTFields::text, record));
  }
}

void DrawTextScrollers(TextScrollers& scrollers, EffectContext& context) {
  Renderer& renderer = context.renderer;
  const int W = context.screen.W;
  for (int k = 0; k < kTextScrollerCount; ++k) {
    TextScroller& s = scrollers.scrollers[k];
    if (!s.built) continue;
    Move(scrollers, context, k);
    Wave(s);
    // Tested after Move, so the line is never drawn fully past the left edge. Resetting rawPos
    // makes the codes run again on the next pass; speed and amplitude stay as the codes left them.
    if (s.x < -s.textWidth) {
      s.x = s.rawPos = W + 2 * s.cell;
      s.pause = 0;
      s.waveOffset = 0;
    }
    if (s.gradientSprite == 0) {
      ShowTextSprite(renderer, s, s.x, WavedY(s));
    } else {
      DrawColourText(context, s);
    }
  }
}

void RunScrollerCode(TextScrollers& scrollers, EffectContext& context, int k, int position) {
  if (k < 0 || k >= kTextScrollerCount) return;
  TextScroller& s = scrollers.scrollers[k];
  // Characters past the end of the text read as empty.
  const auto at = [&s](int64_t pos) -> int {
    return pos >= 1 && pos <= static_cast<int64_t>(s.rawText.size())
               ? static_cast<uint8_t>(s.rawText[pos - 1])
               : 0;
  };
  const int letter = at(int64_t{position} + 1);
  // '0' to '9' give 0 to 9 and ':' gives 10. Characters below '0', and a missing one, which reads
  // as 0, come out negative.
  int p = at(int64_t{position} + 2) - '0';  // negative: a random choice
  Backend& backend = context.backend;
  const Screen& screen = context.screen;
  const auto randomIn = [&backend](int low, int high) { return low + backend.Random(high - low); };

  switch (letter) {
    case 'B':
      if (p < 0) p = randomIn(1, 10);
      if (p == 0) {
        // "^B0" doesn't stop the wave at once: Wave lowers the amplitude from this count, so 16
        // pixels fade in 16 frames.
        s.fadeCount = s.amplitude;
      } else {
        s.angle = 0;
        s.fadeCount = 0;
        s.amplitude = 8 * p;
      }
      break;
    case 'P':
      if (p < 0) p = randomIn(1, 10);
      // "^P3" holds for 150 frames, but only once the text has reached the screen.
      if (s.x < screen.W) s.pause = 50 * p;
      break;
    case 'S':
      s.speed = p < 0 ? randomIn(1, 10) : p;
      break;
    case 'X':
      if (p < 0) p = backend.Random(screen.W) / 8;
      s.x = 8 * p - 2 * s.cell;
      // With the speed at 0 Move reads no more codes, so the text can't set itself going again; a
      // rebuild gives it a speed.
      s.speed = 0;
      break;
    case 'Y':
      if (p < 0) p = backend.Random(screen.H - s.cell) / 8;
      s.y = 8 * p;
      break;
    default:
      if (context.controls.scrollTextCode) {
        context.controls.scrollTextCode(letter, at(int64_t{position} + 2),
                                        at(int64_t{position} + 3));
      }
      break;
  }
  // Moves the counter from the caret to the code's last character. Without this the next frame
  // could find the same caret and run the code again.
  s.rawPos += (letter == 'R' ? 3 : 2) * s.cell;
}

}  // namespace brontavel
