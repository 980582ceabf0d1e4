/*
 * Shows the music's spectrum as bars or a line in a sprite, with values from a function in a
 * library image held in the slots. SetupSpectrum must run first: it finds the function, reads the
 * settings and makes the sprites. DrawSpectrum then fetches values at an interval, redraws the
 * sprite and shows it on each call. FreeSpectrumLibrary ends this by clearing the function and the
 * switch.
 */
#include "music/analyser.h"

#include <limits>

#include "core/slot_fields.h"
#include "fxlib/numeric.h"
#include "music/playback.h"
#include "platform/render.h"
#include "platform/fields.h"

namespace brontavel {
namespace {

// A peak held at the bottom of the range by a wild scale must not wrap round.
void LowerPeak(int32_t& peak, int32_t decay) {
  // The test adds decay to the minimum because subtracting it from the peak first could overflow;
  // decay must not be negative.
  peak = peak >= std::numeric_limits<int32_t>::min() + decay ? peak - decay
                                                             : std::numeric_limits<int32_t>::min();
}

// The peak rule: a bar jumps up at once and otherwise shows its falling peak.
float HoldPeak(int32_t& peak, float v, int32_t decay) {
  // Lowering comes first: a peak of 40 falls to 38, so a v of 30 shows as 38, while a v of 50
  // becomes the new peak.
  LowerPeak(peak, decay);
  if (peak < rnd(v)) {
    peak = rnd(v);
    return v;
  }
  return static_cast<float>(peak);
}

// Needs 256 values and an open drawing on the analyser sprite. Peaks fall once per redraw, not
// once per frame.
void DrawBars(SpectrumState& s, Renderer& renderer, const int16_t* values) {
  const float f = s.widthFactor;
  const float h = static_cast<float>(s.height);
  float x = 0;
  switch (s.mode) {
    case 0: {
      const int width = rnd(2.5f * f);
      for (int i = 0; i < 256; ++i) {
        float v = values[i] / 512.0f * s.scale;
        // Keeps the box of a value near 0 one pixel high, since it is drawn 2 * v high around the
        // middle.
        if (v < 1.0f) v = 0.5f;
        if (v > 128) v = 128;
        v = HoldPeak(s.peaks[i], v, 2);
        renderer.drawBox(rnd(x), rnd(s.halfHeight - v), width, rnd(2 * v), s.barColour, true);
        // Moving on by the rounded width makes the boxes touch.
        x += static_cast<float>(width);
      }
      break;
    }
    case 1:
      for (int i = 0; i < 256; ++i) {
        float v = values[i] / 256.0f * s.scale;
        if (v >= h) v = h - 1;
        v = HoldPeak(s.peaks[i], v, 2);
        // The box has the sprite's full height, so all but its top v rows lie below the bottom
        // edge.
        renderer.drawBox(rnd(x), rnd(h - v), rnd(f + 0.5f), s.height, s.barColour, true);
        x += f;
      }
      break;
    case 2: {
      float previousX = 0;
      float previousV = s.halfHeight + values[0] / 512.0f * s.scale;
      s.peaks[0] = rnd(previousV);
      for (int i = 1; i < 256; ++i) {
        // Here v is a row counted from the top, so the peak rule holds the line's lowest point and
        // lets it climb 3 rows a redraw. With halfHeight 64 and scale 2, a value of 2560 gives row
        // 74.
        float v = s.halfHeight + values[i] / 512.0f * s.scale;
        int32_t& peak = s.peaks[i - 1];
        LowerPeak(peak, 3);
        if (v < 0) v = 0;
        if (v >= h) v = h - 1;
        if (peak < rnd(v)) peak = rnd(v);
        else v = static_cast<float>(peak);
        renderer.drawLine(rnd(x), rnd(v), rnd(previousX), rnd(previousV), s.barColour);
        previousX = x;
        previousV = v;
        x += f;
      }
      break;
    }
    case 3:
    case 4:
    case 5: {
      const int count = 4 << (s.mode - 3);   // 4, 8, 16 bars
      const int stride = 256 / count;        // values apart
      const float pitch = 128.0f / count;    // 32, 16, 8 units of f
      for (int k = 0; k < count; ++k) {
        // The added 1 keeps a bar visible at value 0. In mode 4 with f at 2, the 8 bars are 30
        // wide and start 32 apart, filling the width of 256.
        float v = values[k * stride] / 256.0f * s.scale + 1.0f;
        if (v > h) v = h - 1;
        v = HoldPeak(s.peaks[k], v, 2);
        renderer.drawBox(rnd(x), rnd(h - v), rnd((pitch - 1) * f), s.height, s.barColour, true);
        x += pitch * f;
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

void SetupSpectrum(SpectrumState& s, const AnalyserContext& context) {
  const Slots& slots = context.slots;
  const int32_t watch = slots.int32(SPCFields::watchFlag);
  // The watch needs the library too, even with the display off; 64 bits keep the sum from
  // overflowing.
  if (int64_t{context.switches.spectrumDisplay} + watch == 0) return;
  s.library = MapLibraryImage(slots.data(SPCFields::library), SPCFields::library.width,
                              SystemLibraries(context.music, context.backend));
  s.getSpectrum = reinterpret_cast<SpectrumFunction>(FindImageExport(s.library, "VELQ_GetFFT"));
  if (!context.switches.spectrumDisplay) return;

  s.mode = slots.int32(SPCFields::mode);
  s.barColour = pixelFromColour(slots.colour(SPCFields::barColour));
  s.backgroundColour = pixelFromColour(slots.colour(SPCFields::backgroundColour));
  s.opacity = slots.int32(SPCFields::opacity);
  s.interval = slots.int32(SPCFields::updateInterval);
  s.x = slots.int32(SPCFields::x);
  s.y = slots.int32(SPCFields::y);
  s.widthFactor = slots.float32(SPCFields::widthFactor);
  const float g = slots.float32(SPCFields::heightFactor);
  s.width = rnd(s.widthFactor * 128);
  s.height = rnd(g * 128);
  // A height factor of 1 and a gain of 3 give a height of 128 and a scale of 4.
  s.scale = g + static_cast<float>(slots.int32(SPCFields::gain));
  s.halfHeight = s.height / 2;
  // A full counter makes the first DrawSpectrum fetch at once.
  s.frameCounter = s.interval;
  if (s.analyserSprite != 0) return;

  Renderer& renderer = context.renderer;
  s.analyserSprite = NextFreeObjectNumber(context.objectNumbers, renderer);
  renderer.createSprite(s.analyserSprite, s.width, s.height, true);
  SetTransparentColour(renderer, s.analyserSprite, context.transparentColour);
  renderer.createSprite3D(s.analyserSprite);
  // Modes 6 to 11 are modes 0 to 5 with a picture: 8 becomes 2, textured.
  if (s.mode > 5) {
    s.mode -= 6;
    s.textured = 1;
  }
  if (!s.textured) return;
  s.texturedSprite = NextFreeObjectNumber(context.objectNumbers, renderer);
  s.pictureSprite = NextFreeObjectNumber(context.objectNumbers, renderer);
  renderer.createSprite(s.texturedSprite, s.width, s.height, true);
  renderer.createSprite3D(s.texturedSprite);
  // Replaces the transparent colour set above: the bars become holes that show the picture, and
  // the background colour covers the rest.
  SetTransparentColour(renderer, s.analyserSprite, slots.colour(SPCFields::barColour));
  renderer.createSprite(s.pictureSprite, s.width, s.height, true);
  const uint8_t* picture =
      GetSlotData(context.slotData, context.arena, slots, SPCFields::picture, 0);
  const size_t pictureBytes = context.slotData.lastDataSize > 0
                                  ? static_cast<size_t>(context.slotData.lastDataSize)
                                  : SPCFields::picture.width;
  if (renderer.createImageFromPicture(s.pictureSprite, picture, pictureBytes)) {
    const Surface* image = renderer.imageSurface(s.pictureSprite);
    if (renderer.beginDrawing(s.pictureSprite)) {
      renderer.drawImageStretched(s.pictureSprite, Rect{0, 0, image->width, image->height}, 0, 0,
                                  s.width, s.height);
      renderer.endDrawing();
    }
    renderer.freeImage(s.pictureSprite);
  }
}

void DrawSpectrumBars(SpectrumState& s, Renderer& renderer, const int16_t* values) {
  if (!renderer.beginDrawing(s.analyserSprite)) return;
  renderer.drawBox(0, 0, s.width, s.height, s.backgroundColour, true);
  DrawBars(s, renderer, values);
  renderer.endDrawing();
}

void DrawSpectrum(SpectrumState& s, const AnalyserContext& context) {
  if (!context.switches.spectrumDisplay || !s.getSpectrum || s.analyserSprite == 0) return;
  // The counter is compared before it grows, so an interval near the top of the range
  // cannot overflow it.
  if (s.frameCounter >= s.interval) {
    // With an interval of 3, one call fetches and the next three only count, so every fourth call
    // fetches.
    s.frameCounter = 0;
    s.buffer = s.getSpectrum();
    if (s.buffer) DrawSpectrumBars(s, context.renderer, s.buffer);
  } else {
    ++s.frameCounter;
  }
  Renderer& renderer = context.renderer;
  if (s.textured) {
    // The picture goes in first and the keyed bars over it; the old target must be back before the
    // result is shown.
    const int target = renderer.displayTarget();
    renderer.setDisplayTarget(s.texturedSprite);
    renderer.showSprite(s.pictureSprite, 0, 0);
    renderer.showSpriteKeyed(s.analyserSprite, 0, 0);
    renderer.setDisplayTarget(target);
    renderer.showSprite3D(s.texturedSprite, s.x, s.y, s.opacity);
  } else {
    renderer.showSprite3D(s.analyserSprite, s.x, s.y, s.opacity);
  }
}

void FreeSpectrumLibrary(SpectrumState& s, Switches& switches) {
  if (!s.library) return;
  UnmapLibraryImage(s.library);
  s.library = nullptr;
  // This pointed into the image just unmapped, so DrawSpectrum must no longer find it.
  s.getSpectrum = nullptr;
  s.buffer = nullptr;
  switches.spectrumDisplay = 0;
}

}  // namespace brontavel
