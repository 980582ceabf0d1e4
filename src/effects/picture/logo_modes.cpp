#include "effects/picture/logo_modes.h"

#include <cmath>

#include "effects/picture/logo.h"
#include "fxlib/numeric.h"
#include "platform/render.h"
#include "platform/trig.h"

namespace brontavel {

namespace {

constexpr float kLogoDegreesToRadians = 0.0174533f;
constexpr float kWaveHeight = 20.0f;
constexpr float kFoldHeight = 40.0f;
constexpr float kPulseSize = 50.0f;
constexpr int32_t kPulseStep = 3;
constexpr int32_t kEchoFade = 4;

// The per-slice angle of the waves: 1.5 degrees further for every slice.
float SliceAngle(int i, float waveAngle) { return 1.5f * static_cast<float>(i) + waveAngle; }

float At(int base, int i) { return static_cast<float>(base + i); }

void Show(Renderer& renderer, int number, int x, int y, int opacity) {
  renderer.showSprite3D(number, x, y, opacity);
}

// Modes 1 and 5: rows on a wave, each drawn at v and v + 1 to close the gaps.
void WaveRows(Logo& logo, Renderer& renderer, int x, int y, bool swingX) {
  for (int i = 1; i <= logo.h1; ++i) {
    const float angle = SliceAngle(i, logo.waveAngle);
    const int u = swingX ? rnd(static_cast<float>(x) + kWaveHeight * LogoCos(angle)) : x;
    const float v =
        swingX ? At(y, i) + kWaveHeight * LogoSin(angle) : At(y, i) + kWaveHeight * LogoCos(angle);
    Show(renderer, logo.rowSlices[i], u, rnd(v), logo.opacity);
    Show(renderer, logo.rowSlices[i], u, rnd(v + 1.0f), logo.opacity);
  }
}

// Modes 2 and 8: columns squeezed along a wave of the column index (no 1.5 factor), each
// drawn at u and u + 1; mode 8 also waves them up and down.
void SqueezeColumns(Logo& logo, Renderer& renderer, int x, int y, bool swingY) {
  for (int i = 1; i <= logo.w1; ++i) {
    const float u = At(x, i) + kWaveHeight * LogoSin(static_cast<float>(i) + logo.waveAngle);
    const int v =
        swingY ? rnd(static_cast<float>(y) + kWaveHeight * LogoSin(SliceAngle(i, logo.waveAngle)))
               : y;
    Show(renderer, logo.columnSlices[i], rnd(u), v, logo.opacity);
    Show(renderer, logo.columnSlices[i], rnd(u + 1.0f), v, logo.opacity);
  }
}

// Mode 3.
void WaveColumns(Logo& logo, Renderer& renderer, int x, int y) {
  for (int i = 1; i <= logo.w1; ++i) {
    const float v = static_cast<float>(y) + kWaveHeight * LogoSin(SliceAngle(i, logo.waveAngle));
    Show(renderer, logo.columnSlices[i], x + i, rnd(v), logo.opacity);
  }
}

// Mode 4.
void ShiftRows(Logo& logo, Renderer& renderer, int x, int y) {
  for (int i = 1; i <= logo.h1; ++i) {
    const float u = static_cast<float>(x) + kWaveHeight * LogoSin(SliceAngle(i, logo.waveAngle));
    Show(renderer, logo.rowSlices[i], rnd(u), y + i, logo.opacity);
  }
}

// Modes 11 and 12: the rows are not offset by their index, so the logo folds into a band;
// mode 12 gives each row its own opacity and ignores the logo's.
void FoldRows(Logo& logo, Renderer& renderer, int x, int y, bool ownOpacity) {
  for (int i = 1; i <= logo.h1; ++i) {
    const float wave = LogoSin(SliceAngle(i, logo.waveAngle));
    const int opacity = ownOpacity ? rnd(150.0f + 100.0f * wave) : logo.opacity;
    Show(renderer, logo.rowSlices[i], x, rnd(static_cast<float>(y) + kFoldHeight * wave), opacity);
  }
}

// Mode 6: the ghost pulses about the logo's place. Its zoom shows from the next frame on.
void Pulse(Logo& logo, Renderer& renderer, int x, int y) {
  LogoModeCounters& c = logo.counters;
  // Never wrapped, but kept free of signed overflow.
  c.pulseAngle = static_cast<int32_t>(static_cast<uint32_t>(c.pulseAngle) + kPulseStep);
  const float z = kPulseSize * LogoCos(static_cast<float>(c.pulseAngle));
  Show(renderer, logo.ghost, rnd(static_cast<float>(x) - z / 2), rnd(static_cast<float>(y) - z / 2),
       logo.opacity);
  renderer.zoomSprite3D(logo.ghost, rnd(static_cast<float>(logo.w1) + z),
                        rnd(static_cast<float>(logo.h1) + z));
}

// Mode 7: every pause + 1 frames an echo leaves the logo, grows a pixel on each side and
// fades by 4 per frame.
void Echo(Logo& logo, Renderer& renderer, int x, int y) {
  LogoModeCounters& c = logo.counters;
  Show(renderer, logo.sprite, x, y, logo.opacity);
  if (c.ghostTimer != logo.pause) {
    c.ghostOpacity = logo.opacity;
    ++c.ghostTimer;
    return;
  }
  ++c.ghostGrowth;
  c.ghostOpacity -= kEchoFade;
  if (c.ghostOpacity > logo.opacity) c.ghostOpacity = logo.opacity;
  if (c.ghostOpacity < 1) {
    c.ghostGrowth = 0;
    c.ghostTimer = 0;
    return;
  }
  renderer.zoomSprite3D(logo.ghost, logo.w1 + 2 * c.ghostGrowth, logo.h1 + 2 * c.ghostGrowth);
  Show(renderer, logo.ghost, x - c.ghostGrowth, y - c.ghostGrowth, c.ghostOpacity);
}

// The slices of a roll: rows stacked downwards (mode 9) or columns rightwards (mode 10).
struct RollSlices {
  Logo& logo;
  Renderer& renderer;
  const std::vector<int>& slices;
  int limit;
  bool alongX;
  int x, y;

  void draw(int slice, int offset) const {
    if (slice < 1 || slice > limit) return;
    Show(renderer, slices[slice], alongX ? x + offset : x, alongX ? y : y + offset, logo.opacity);
  }
  // Slice k repeated over every place before its own.
  void smear(int k) const {
    for (int j = 0; j < k; ++j) draw(k, j);
  }
  // The slices from k on, each at its own place.
  void show(int k) const {
    for (int j = k; j <= limit; ++j) draw(j, j);
  }
};

// Modes 9 and 10: the picture unrolls from its far edge one slice per frame, stays whole
// for 2 x pause frames, rolls away one slice per frame and stays hidden for pause / 2.
void Roll(Logo& logo, const RollSlices& roll, int32_t& r) {
  LogoModeCounters& c = logo.counters;
  if (c.phase == 0) {
    if (c.waitCounter > 0) {
      --c.waitCounter;
    } else if (r <= 0) {
      r = roll.limit;
      roll.show(r);
    } else {
      --r;
      roll.smear(r);
      if (r <= 0) {
        c.phase = 1;
        c.waitCounter = 2 * logo.pause;
        r = 0;
      }
      roll.show(r);
    }
    return;
  }
  if (c.waitCounter > 0) {
    --c.waitCounter;
  } else {
    ++r;
    roll.smear(r);
    if (r >= roll.limit) {
      c.phase = 0;
      c.waitCounter = divideTowardZero(logo.pause, 2);
      r = roll.limit;
    }
  }
  if (c.phase == 1) roll.show(r);
}

// Modes 13 and 14 share one angle, so a switch between them turns on from where it stands.
void Rotate(Logo& logo, Renderer& renderer, int x, int y, bool clockwise) {
  int32_t& angle = logo.counters.rotationAngle;
  if (clockwise) {
    if (++angle > 359) angle = 0;
  } else {
    if (--angle < -359) angle = 0;
  }
  renderer.rotateSprite3D(logo.sprite, static_cast<float>(angle), false);
  Show(renderer, logo.sprite, x, y, logo.opacity);
  renderer.zoomSprite3D(logo.sprite, logo.w1 + 1, logo.h1 + 1);
}

}  // namespace

float LogoSin(float degrees) { return Sin(degrees * kLogoDegreesToRadians); }
float LogoCos(float degrees) { return Cos(degrees * kLogoDegreesToRadians); }

void DrawLogoMode(Logo& logo, Renderer& renderer, int32_t mode, int x, int y) {
  LogoModeCounters& c = logo.counters;
  switch (mode) {
    case 1: WaveRows(logo, renderer, x, y, false); break;
    case 2: SqueezeColumns(logo, renderer, x, y, false); break;
    case 3: WaveColumns(logo, renderer, x, y); break;
    case 4: ShiftRows(logo, renderer, x, y); break;
    case 5: WaveRows(logo, renderer, x, y, true); break;
    case 6: Pulse(logo, renderer, x, y); break;
    case 7: Echo(logo, renderer, x, y); break;
    case 8: SqueezeColumns(logo, renderer, x, y, true); break;
    case 9: Roll(logo, {logo, renderer, logo.rowSlices, logo.h1, false, x, y}, c.rowCounter); break;
    case 10:
      Roll(logo, {logo, renderer, logo.columnSlices, logo.w1, true, x, y}, c.columnCounter);
      break;
    case 11: FoldRows(logo, renderer, x, y, false); break;
    case 12: FoldRows(logo, renderer, x, y, true); break;
    case 13: Rotate(logo, renderer, x, y, false); break;
    case 14: Rotate(logo, renderer, x, y, true); break;
    default: break;
  }
}

void ResetLogoModeCounters(Logo& logo) {
  LogoModeCounters& c = logo.counters;
  c.ghostTimer = c.ghostGrowth = 0;
  c.rowCounter = c.columnCounter = 0;
  c.waitCounter = c.phase = 0;
}

}  // namespace brontavel
