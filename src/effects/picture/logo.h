// The logo layer: a picture, a movie or an animated GIF from the logo slot, fading in and
// out on command, drifting on two sines, and for a picture with a distortion mode cut into
// one-pixel rows and columns that the modes (logo_modes.h) bend, roll, echo and turn.
//
// The logo's switch is also its show state (switches.logoEnabled): above 0 shown or fading
// in, below 0 fading out. The scroll text's codes steer it through controls.logo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/object_numbers.h"
#include "platform/movie.h"

namespace brontavel {

struct EffectContext;

inline constexpr int kLogoLayer = 9;

struct LogoSettings {
  int32_t mode = 0;                // 0 plain, 1..14 distortion
  uint32_t transparentColour = 0;  // slot encoding; 0 keeps the sprite's black
  int32_t x = 0, y = 0;            // -1 centred
  int32_t fadeStep = 0;
  int32_t fadeLimit = 0;  // exclusive
  int32_t pause = 0;      // picture: seconds; movie: frames between two movie frames
  int32_t movie = 0;
  int32_t movieLength = 0;
  std::string extension;
};

// What the distortion modes keep between frames.
struct LogoModeCounters {
  int32_t pulseAngle = 0;                                     // mode 6, degrees
  int32_t ghostTimer = 0, ghostGrowth = 0, ghostOpacity = 0;  // mode 7
  int32_t rowCounter = 0, columnCounter = 0;                  // modes 9 and 10
  int32_t waitCounter = 0, phase = 0;                         // modes 9 and 10
  int32_t rotationAngle = 0;                                  // modes 13 and 14, degrees
};

struct Logo {
  LogoSettings settings;
  bool loaded = false;
  int sprite = kNoObjectNumber;   // the picture or the movie frame, and its 3D sprite
  int ghost = kNoObjectNumber;    // a second 3D sprite of the logo sprite (modes 6 and 7)
  int32_t x = 0, y = 0;           // placed, before the drift
  int32_t w1 = 0, h1 = 0;         // picture: width - 1 and height - 1; movie: its size
  bool sliced = false;            // rows and columns were made
  std::vector<int> rowSlices;     // index 1..h1; row i of the picture, w1 pixels wide
  std::vector<int> columnSlices;  // index 1..w1; column i, h1 pixels high
  int32_t pause = 0;              // sliced: frames (seconds x 30)
  int32_t opacity = 0;
  float waveStep = 1.5f;
  float waveAngle = 0;                       // degrees
  int32_t driftAngleX = 0, driftAngleY = 0;  // degrees
  int32_t driftOffsetX = 0, driftOffsetY = 0;
  LogoModeCounters counters;

  MoviePlayer movie;
  std::string moviePath;      // the temporary file the movie plays from
  int32_t gifFrameCount = 0;  // 0 for a movie that is no GIF
  int32_t movieRunning = 0;
  int32_t movieFrameCounter = 0;
};

// Builds the logo from its slot and sets controls.logo from it. A picture or movie that
// cannot be decoded leaves the logo empty: it draws nothing.
void LoadLogo(Logo& logo, EffectContext& context);

// Once before the first frame: a movie starts playing (a GIF stands rewound until its first
// frame restarts it); without fading the logo is fully opaque.
void StartLogo(Logo& logo, EffectContext& context);

// One frame at layer type 9, inside the frame's 3D pass: the fade, the drift, then the mode.
void DrawLogo(Logo& logo, EffectContext& context);

// The logo's schedule entry reached its end: the logo fades out instead of vanishing (it
// switches its entry off itself once gone); without fading it stays.
void LogoReachedEnd(Logo& logo, EffectContext& context);

// The demo sequence starts over: the modes' counters start again, a fading logo fades in.
void RestartLogo(Logo& logo, EffectContext& context);

// At program end: stops and frees the movie, deletes its temporary file, frees the sprites.
void FreeLogo(Logo& logo, EffectContext& context);

}  // namespace brontavel
