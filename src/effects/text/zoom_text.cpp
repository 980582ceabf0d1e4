/*
 * Swings a row of single-letter 3D sprites along a sine path. LoadZoomText cuts one glyph per
 * letter out of the font and spreads the starting angles; it has to run before DrawZoomText, which
 * each frame moves every letter's angle and offset and derives size, rotation, opacity and place
 * from them. The angle carries a letter along x and the offset along y.
 */
#include "effects/text/zoom_text.h"

#include <cmath>

#include "core/slot_fields.h"
#include "fxlib/fonts.h"
#include "fxlib/numeric.h"
#include "fxlib/slot_picture.h"
#include "platform/render.h"

namespace brontavel {

namespace {

constexpr float kAngleLimit = 360.0f;
constexpr int kLongTextLetters = 16;
constexpr DataField kFontPictures[] = {F08Fields::picture, F16Fields::picture, F32Fields::picture};

bool validFontSize(int32_t fontSize) { return fontSize >= 0 && fontSize <= 2; }

// Sizes 0, 1 and 2 give 8, 16 and 32. Any other size counts as 8 pixels, though decodeFont then
// yields no font to cut glyphs from.
int cellOf(int32_t fontSize) { return validFontSize(fontSize) ? 8 << fontSize : 8; }

ZoomTextSettings readSettings(const Slots& slots) {
  ZoomTextSettings s;
  s.fontSize = slots.int32(ZINFields::fontSize);
  s.rotateMode = slots.int32(ZINFields::rotateMode);
  s.alphaRamp = slots.int32(ZINFields::alphaRamp);
  s.zoomMode = slots.int32(ZINFields::zoomMode);
  s.step = slots.float32(ZINFields::step);
  s.gap = slots.int32(ZINFields::gap);
  s.amplitude = slots.int32(ZINFields::amplitude);
  s.x0 = slots.int32(ZINFields::x0);
  s.y0 = slots.int32(ZINFields::y0);
  s.xScale = slots.float32(ZINFields::xScale);
  s.yScale = slots.float32(ZINFields::yScale);
  s.text = slots.text(ZINFields::text);
  return s;
}

// The font picture as a sprite of its own, freed once the glyphs are cut out.
int decodeFont(EffectContext& context, int32_t fontSize) {
  if (!validFontSize(fontSize)) return kNoObjectNumber;
  const PictureBytes picture = SlotPicture(context, kFontPictures[fontSize]);
  const int sprite = NextFreeObjectNumber(context);
  if (sprite == kNoObjectNumber || picture.data == nullptr ||
      !context.renderer.createSpriteFromPicture(sprite, picture.data, picture.size))
    return kNoObjectNumber;
  return sprite;
}

// Climbs to 360 and falls back to 0; the offset runs through one sine period per round trip
// and holds its value at the turns.
void swing(ZoomLetter& letter, const ZoomTextSettings& s) {
  const float amplitude = static_cast<float>(s.amplitude);
  if (letter.rising) {
    letter.angle += s.step;
    if (letter.angle <= kAngleLimit) {
      letter.offset = dsin(letter.angle) * amplitude;
    } else {
      letter.angle = kAngleLimit;
      letter.rising = 0;
    }
  } else {
    letter.angle -= s.step;
    if (letter.angle >= 0.0f) {
      // The sign is flipped on the way back so that both directions begin with the positive half:
      // with amplitude 10 the offset is +10 at 90 degrees rising and +10 at 270 falling.
      letter.offset = dsin(letter.angle) * -amplitude;
    } else {
      letter.angle = 0.0f;
      letter.rising = 1;
    }
  }
}

}  // namespace

// A text longer than kZoomLetterCount is cut to its first 16 characters, not to the limit itself.
int ZoomLetterCount(int textLength) {
  if (textLength <= 0) return 0;
  return textLength <= kZoomLetterCount ? textLength : kLongTextLetters;
}

int ZoomLetterOpacity(int index, int letterCount, bool ramp) {
  const int last = letterCount - 1;
  // Also keeps a single letter from dividing by zero below.
  if (!ramp || last <= 0) return 255;
  // Five letters get 55, 105, 155, 205 and 255. Multiplying first keeps the steps from being lost
  // in the integer division.
  return 55 + 200 * index / last;
}

// A result of 0 tells DrawZoomText to leave the sprite's size alone. In mode 2 a 16-pixel cell
// with offset -20 gives 16 + 10 = 26.
float ZoomLetterSize(int zoomMode, int cell, int index, float offset) {
  switch (zoomMode) {
    case 1: return static_cast<float>(cell + 2 * index);
    case 2: return static_cast<float>(cell) + std::fabs(offset) / 2.0f;
    case 3: return static_cast<float>(2 * cell);
    case 4: return static_cast<float>(3 * cell);
    default: return 0.0f;
  }
}

void LoadZoomText(ZoomText& zoom, EffectContext& context) {
  Renderer& renderer = context.renderer;
  zoom.settings = readSettings(context.slots);
  const ZoomTextSettings& s = zoom.settings;
  zoom.letterCount = ZoomLetterCount(static_cast<int>(s.text.size()));
  const int last = zoom.letterCount - 1;
  const int cell = cellOf(s.fontSize);

  const int font = decodeFont(context, s.fontSize);
  for (int i = 0; i <= last; ++i) {
    ZoomLetter& letter = zoom.letters[i];
    letter.glyph = NextFreeObjectNumber(context);
    // Without a font the letter still swings but gets no glyph.
    if (letter.glyph == kNoObjectNumber || font == kNoObjectNumber) continue;
    // Letters are stored back to front: letter 0 holds the last character. For "ABC" letter 2 is
    // the A, and with a positive spacing it has the largest starting angle and leads.
    const std::string_view character = std::string_view(s.text).substr(last - i, 1);
    if (GrabGlyph(renderer, font, letter.glyph, cell, character))
      renderer.createSprite3D(letter.glyph);
  }
  if (font != kNoObjectNumber) renderer.freeSprite(font);

  const float amplitude = static_cast<float>(s.amplitude);
  // A step of 2 and a gap of 18 put the letters at 0, 20, 40 and so on.
  const float spacing = s.step + static_cast<float>(s.gap);
  for (int i = 0; i <= last; ++i) {
    ZoomLetter& letter = zoom.letters[i];
    letter.angle = static_cast<float>(i) * spacing;
    // A letter starting beyond 360 falls from there.
    letter.rising = letter.angle <= kAngleLimit ? 1 : 0;
    // Follows the same sign rule as swing, so the offset doesn't jump on the first frame.
    letter.offset = dsin(letter.angle) * (letter.rising ? amplitude : -amplitude);
  }
}

void DrawZoomText(ZoomText& zoom, EffectContext& context) {
  Renderer& renderer = context.renderer;
  const ZoomTextSettings& s = zoom.settings;
  const int cell = cellOf(s.fontSize);
  for (int i = 0; i < zoom.letterCount; ++i) {
    ZoomLetter& letter = zoom.letters[i];
    // Moved before anything is derived, so size, rotation and position all belong to the same
    // step.
    swing(letter, s);
    const float size = ZoomLetterSize(s.zoomMode, cell, i, letter.offset);
    if (size != 0.0f) renderer.zoomSprite3D(letter.glyph, rnd(size), rnd(size));
    if (s.rotateMode == 1 || s.rotateMode == 2) {
      // Mode 1 turns with the angle, up to a full turn each way; mode 2 rocks by the offset, taken
      // as degrees.
      const float rotation = s.rotateMode == 1 ? letter.angle : letter.offset;
      renderer.rotateSprite3D(letter.glyph, static_cast<float>(rnd(rotation)), false);
    }
    const int opacity = ZoomLetterOpacity(i, zoom.letterCount, s.alphaRamp != 0);
    // With x0 = 20 and xScale = 0.5 a letter travels from 20 at angle 0 to 200 at 360, and back.
    const int x = rnd(static_cast<float>(s.x0) + letter.angle * s.xScale);
    const int y = rnd(static_cast<float>(s.y0) + letter.offset * s.yScale);
    renderer.showSprite3D(letter.glyph, x, y, opacity);
  }
}

}  // namespace brontavel
