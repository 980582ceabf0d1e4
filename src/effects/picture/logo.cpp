/*
 * Builds the logo's sprites from its slot at load time and then draws them once per frame.
 * LoadLogo has to come first, since it fills both the settings and the live values in
 * context.controls.logo; StartLogo then readies the movie and the opacity. DrawLogo steps the fade
 * and the drift before it chooses between DrawLogoMode and a plain draw. The settings stay as
 * loaded, while the per-frame code takes mode, fades and drift from the controls. LogoReachedEnd
 * and RestartLogo set the show state that StepFade follows.
 */
#include "effects/picture/logo.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

#include "core/slot_fields.h"
#include "core/temporary_file.h"
#include "effects/effect_context.h"
#include "effects/picture/logo_modes.h"
#include "fxlib/numeric.h"
#include "platform/render.h"

namespace brontavel {

namespace {

constexpr int32_t kFadeOutStep = 5;
constexpr int32_t kFramesPerSecond = 30;
constexpr int32_t kDriftStepX = 1;  // degrees per frame
constexpr int32_t kDriftStepY = 5;
// Positions beyond this are off every screen; held there so no sum overflows.
constexpr int64_t kFarOffScreen = 1 << 20;

// Takes 64 bits so that the sum of a position and a drift offset arrives whole before it is held
// to -1048576..1048576.
int32_t OnScreenRange(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, -kFarOffScreen, kFarOffScreen));
}

// The extension becomes part of a file name: only its leading letters and digits count.
std::string SafeExtension(const std::string& extension) {
  std::string safe;
  for (char c : extension) {
    // The cast is needed because isalnum is undefined for negative char values. "gif/x" gives
    // "gif", and ".gif" gives an empty string.
    if (!std::isalnum(static_cast<unsigned char>(c))) break;
    safe += c;
  }
  return safe;
}

void ReadLogoSettings(LogoSettings& s, EffectContext& context) {
  const Slots& slots = context.slots;
  s.mode = slots.int32(LG0Fields::mode);
  s.transparentColour = slots.colour(LG0Fields::transparentColour);
  s.x = slots.int32(LG0Fields::x);
  s.y = slots.int32(LG0Fields::y);
  s.fadeStep = slots.int32(LG0Fields::fadeStep);
  s.fadeLimit = slots.int32(LG0Fields::fadeLimit);
  s.pause = slots.int32(LG0Fields::pause);
  s.movie = slots.int32(LG0Fields::movie);
  s.movieLength = slots.int32(LG0Fields::movieLength);
  s.extension = slots.text(LG0Fields::extension);

  LogoControls& controls = context.controls.logo;
  controls.mode = s.mode;
  controls.fades = slots.int32(LG0Fields::fade);
  controls.driftX = slots.int32(LG0Fields::driftX);
  controls.driftY = slots.int32(LG0Fields::driftY);
}

// x or y of -1 centres the logo, with integer halves.
void PlaceLogo(Logo& logo, const EffectContext& context, int width, int height) {
  const LogoSettings& s = logo.settings;
  // On a screen 640 wide, a logo 101 wide is centred at 320 - 50 = 270.
  logo.x = OnScreenRange(s.x == -1 ? context.screen.W / 2 - width / 2 : s.x);
  logo.y = OnScreenRange(s.y == -1 ? context.screen.H / 2 - height / 2 : s.y);
}

// A one-pixel slice of the logo sprite (the grab source) as a 3D sprite of its own.
int GrabSlice(EffectContext& context, uint32_t key, int x, int y, int width, int height) {
  const int number = NextFreeObjectNumber(context);
  Renderer& renderer = context.renderer;
  // Reads whatever grab source is set, so it belongs between the two setGrabSource calls of
  // MakeSlices. After a failed grab the table holds kNoObjectNumber for that slice and the loop
  // goes on.
  if (!renderer.grabSprite(number, x, y, width, height, true)) return kNoObjectNumber;
  SetTransparentColour(renderer, number, key);
  renderer.createSprite3D(number);
  return number;
}

void MakeSlices(Logo& logo, EffectContext& context) {
  Renderer& renderer = context.renderer;
  const uint32_t key = logo.settings.transparentColour;
  renderer.setGrabSource(logo.sprite);
  // One entry more than there are slices, because the modes count from 1 and entry 0 stays empty.
  // A 64 x 32 picture has w1 = 63 and h1 = 31, which gives 31 rows of 63 x 1 and 63 columns of 1 x
  // 31.
  logo.rowSlices.assign(static_cast<size_t>(logo.h1) + 1, kNoObjectNumber);
  for (int i = 1; i <= logo.h1; ++i) logo.rowSlices[i] = GrabSlice(context, key, 0, i, logo.w1, 1);
  logo.columnSlices.assign(static_cast<size_t>(logo.w1) + 1, kNoObjectNumber);
  for (int i = 1; i <= logo.w1; ++i)
    logo.columnSlices[i] = GrabSlice(context, key, i, 0, 1, logo.h1);
  // Grabs made after this read the screen again instead of the logo.
  renderer.setGrabSource(kBackBuffer);
  logo.sliced = true;
}

void LoadPicture(Logo& logo, EffectContext& context) {
  Renderer& renderer = context.renderer;
  const PictureBytes picture = SlotPicture(context, LG0Fields::data);
  logo.sprite = NextFreeObjectNumber(context);
  if (!renderer.createSpriteFromPicture(logo.sprite, picture.data, picture.size, true)) {
    logo.sprite = kNoObjectNumber;
    return;
  }
  SetTransparentColour(renderer, logo.sprite, logo.settings.transparentColour);
  const int width = renderer.spriteWidth(logo.sprite);
  const int height = renderer.spriteHeight(logo.sprite);
  PlaceLogo(logo, context, width, height);
  logo.w1 = width - 1;
  logo.h1 = height - 1;
  renderer.createSprite3D(logo.sprite);
  // A picture loaded with mode 0 gets no slices and no ghost, so a mode set later through the
  // controls still ends in the plain draw.
  if (logo.settings.mode == 0) return;
  // Halved by mode 9 and doubled by mode 10's waits, so kept clear of overflow.
  constexpr int64_t kLongestPause = std::numeric_limits<int32_t>::max() / 2;
  // A pause of 2 seconds becomes 60 frames, from which Roll takes 120 frames of standing whole and
  // 30 of staying hidden.
  logo.pause = static_cast<int32_t>(std::clamp<int64_t>(
      int64_t{logo.settings.pause} * kFramesPerSecond, -kLongestPause, kLongestPause));
  logo.ghost = NextFreeObjectNumber(context);
  renderer.createSprite3D(logo.ghost, logo.sprite);
  logo.waveStep = 1.5f;
  MakeSlices(logo, context);
}

// The movie's bytes: the movie-length field counts the bytes held in the slot itself, and no
// more than the field holds are taken.
PictureBytes MovieBytes(const Logo& logo, EffectContext& context) {
  const uint8_t* field = context.slots.data(LG0Fields::data);
  const uint8_t* data = GetSlotData(context, LG0Fields::data, logo.settings.movieLength);
  // An unchanged pointer means the bytes lie in the slot itself; otherwise lastDataSize gives
  // their number, so it is read after GetSlotData. A negative length ends up as 0.
  const int64_t size =
      data == field ? std::min<int64_t>(logo.settings.movieLength, LG0Fields::data.width)
                    : context.slotData.lastDataSize;
  return {data, static_cast<size_t>(std::max<int64_t>(size, 0))};
}

void LoadMovie(Logo& logo, EffectContext& context) {
  Renderer& renderer = context.renderer;
  logo.sprite = NextFreeObjectNumber(context);
  const PictureBytes bytes = MovieBytes(logo, context);
  if (bytes.size == 0) return;  // an empty file is no movie and would not be deleted
  logo.moviePath =
      WriteTemporaryFile("Movie." + SafeExtension(logo.settings.extension), bytes.data, bytes.size);
  // The path is kept even when opening fails, so that FreeLogo can still delete the file.
  if (logo.moviePath.empty() || logo.movie.open(logo.moviePath) != MovieError::None) return;
  logo.w1 = logo.movie.width();
  logo.h1 = logo.movie.height();
  // The content decides what counts as a GIF, not the extension; the size test keeps the
  // comparison inside the data.
  if (bytes.size >= 3 && std::memcmp(bytes.data, "GIF", 3) == 0)
    logo.gifFrameCount = logo.movie.frameCount();
  renderer.createSprite(logo.sprite, logo.w1, logo.h1, true);
  renderer.createSprite3D(logo.sprite);
  PlaceLogo(logo, context, logo.w1, logo.h1);
}

void RenderMovieFrame(Logo& logo, EffectContext& context) {
  Surface* frame = context.renderer.spriteSurface(logo.sprite);
  if (frame) logo.movie.renderFrame(*frame);
}

void StepFade(Logo& logo, EffectContext& context) {
  const int32_t show = context.switches.logoEnabled;
  if (show > 0) {
    // The limit itself is never reached: with a step of 10 and a limit of 255 the opacity stops at
    // 250, as 260 is not taken.
    const int64_t raised = int64_t{logo.opacity} + logo.settings.fadeStep;
    if (raised < logo.settings.fadeLimit)
      logo.opacity = saturateToInt32(static_cast<double>(raised));
    if (logo.gifFrameCount > 0 && logo.movieRunning == 0) {
      logo.movieRunning = 1;
      logo.movieFrameCounter = logo.gifFrameCount;  // the movie restarts on this frame
    }
  } else if (show < 0) {
    // An opacity of 12 goes to 7, then 2, and the next frame switches the layer off and resets the
    // mode counters.
    const int64_t lowered = int64_t{logo.opacity} - kFadeOutStep;
    if (lowered >= 0) {
      logo.opacity = static_cast<int32_t>(lowered);
      return;
    }
    logo.opacity = 0;
    ResetLogoModeCounters(logo);
    context.layers.setVisible(kLogoLayer, 0);
    if (logo.gifFrameCount > 0) {
      logo.movieRunning = 0;
      logo.movie.stop();
    }
  }
}

int32_t DriftOffset(int32_t& angle, int32_t step, int32_t amplitude) {
  // Advances the caller's angle in place. A step of 1 repeats after 360 frames and a step of 5
  // after 72; at 90 degrees an amplitude of 20 gives an offset of 20.
  angle += step;
  if (angle > 359) angle = 0;
  return rnd(LogoSin(static_cast<float>(angle)) * static_cast<float>(amplitude));
}

void StepDrift(Logo& logo, const LogoControls& controls) {
  // An axis whose drift is 0 keeps its last angle and offset, so the logo holds its place there
  // and drifts on from it later.
  if (controls.driftX != 0)
    logo.driftOffsetX = DriftOffset(logo.driftAngleX, kDriftStepX, controls.driftX);
  if (controls.driftY != 0)
    logo.driftOffsetY = DriftOffset(logo.driftAngleY, kDriftStepY, controls.driftY);
}

// Each render of the movie shows its next frame. A GIF renders every frame and starts over
// once its frame count has passed; any other movie renders every pause + 1 frames.
void StepMovie(Logo& logo, EffectContext& context) {
  // Counting comes before the test, so a counter preset to the GIF's frame count restarts the
  // movie on this very call.
  ++logo.movieFrameCounter;
  if (logo.gifFrameCount > 0) {
    if (logo.movieFrameCounter > logo.gifFrameCount) {
      logo.movieFrameCounter = 0;
      logo.movie.stop();
      logo.movie.play();
    }
    RenderMovieFrame(logo, context);
  } else if (logo.movieFrameCounter > logo.settings.pause) {
    logo.movieFrameCounter = 0;
    RenderMovieFrame(logo, context);
  }
}

}  // namespace

void LoadLogo(Logo& logo, EffectContext& context) {
  ReadLogoSettings(logo.settings, context);
  if (logo.settings.movie != 0)
    LoadMovie(logo, context);
  else
    LoadPicture(logo, context);
  logo.loaded = true;
}

void StartLogo(Logo& logo, EffectContext& context) {
  if (!logo.loaded) return;
  if (logo.settings.movie != 0) {
    // A movie is never sliced, so it is always drawn plain.
    context.controls.logo.mode = 0;
    logo.movie.play();
    RenderMovieFrame(logo, context);
    if (logo.gifFrameCount > 0) {
      logo.movieRunning = 1;
      logo.movieFrameCounter = logo.gifFrameCount;
      logo.movie.stop();
    }
  }
  // Without fading StepFade is not called, so nothing else would raise the opacity from 0.
  if (context.controls.logo.fades == 0) logo.opacity = 255;
}

void DrawLogo(Logo& logo, EffectContext& context) {
  if (!logo.loaded) return;
  const LogoControls& controls = context.controls.logo;
  if (controls.fades != 0) StepFade(logo, context);
  StepDrift(logo, controls);
  // The offset is added to the placed position afresh each frame and never stored back, so the
  // drift cannot accumulate.
  const int x = OnScreenRange(int64_t{logo.x} + logo.driftOffsetX);
  const int y = OnScreenRange(int64_t{logo.y} + logo.driftOffsetY);
  // A logo without slices has no distortion to show, whatever the codes set.
  if (logo.sliced && controls.mode != 0) {
    // At the loaded step of 1.5 degrees the angle returns to 0 after 240 frames.
    logo.waveAngle += logo.waveStep;
    if (logo.waveAngle > 359) logo.waveAngle = 0;
    // A mode outside 1..14 draws nothing, because the plain draw below is not reached.
    DrawLogoMode(logo, context.renderer, controls.mode, x, y);
    return;
  }
  if (logo.movie.isOpen()) StepMovie(logo, context);
  context.renderer.showSprite3D(logo.sprite, x, y, logo.opacity);
}

void LogoReachedEnd(Logo&, EffectContext& context) {
  context.layers.setVisible(kLogoLayer, 1);
  // Written last so that the fade-out state stands; only StepFade acts on it, and only while fades
  // is non-zero.
  context.switches.logoEnabled = -1;
}

void RestartLogo(Logo& logo, EffectContext& context) {
  // Runs even without fading, so that the echo and the rolls start over; the pulse and rotation
  // angles carry on.
  ResetLogoModeCounters(logo);
  if (context.controls.logo.fades == 0) return;
  context.switches.logoEnabled = 1;
  logo.opacity = 0;
}

void FreeLogo(Logo& logo, EffectContext& context) {
  Renderer& renderer = context.renderer;
  // The movie lets go of its file before the file is deleted, as some platforms refuse to delete
  // an open one.
  logo.movie.stop();
  logo.movie.close();
  DeleteTemporaryFile(logo.moviePath);
  logo.moviePath.clear();
  for (const std::vector<int>* slices : {&logo.rowSlices, &logo.columnSlices}) {
    for (int number : *slices) {
      renderer.freeSprite3D(number);
      renderer.freeSprite(number);
    }
  }
  logo.rowSlices.clear();
  logo.columnSlices.clear();
  // The ghost has no picture of its own, only a 3D sprite over the logo's, so there is no second
  // sprite to free.
  renderer.freeSprite3D(logo.ghost);
  renderer.freeSprite3D(logo.sprite);
  renderer.freeSprite(logo.sprite);
  logo.ghost = logo.sprite = kNoObjectNumber;
  logo.sliced = logo.loaded = false;
}

}  // namespace brontavel
