// The engine: every value a run of the demo owns, in one struct, so that a test can make
// as many fresh engines as it likes over slot blocks it built.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/arena.h"
#include "core/object_numbers.h"
#include "core/options.h"
#include "core/slot_data.h"
#include "core/slots.h"
#include "core/switches.h"
#include "display/screen.h"
#include "display/window_skin.h"
#include "effects/3d/textured_object.h"
#include "effects/picture/starfield.h"
#include "effects/text/animated_pages.h"
#include "effects/text/sine_scrollers.h"
#include "effects/text/text_pages.h"
#include "effects/text/text_scroller.h"
#include "effects/text/zoom_text.h"
#include "fxlib/fxlib.h"
#include "loop/schedule.h"
#include "music/playback.h"
#include "music/analyser.h"
#include "platform/platform.h"
#include "platform/render.h"

namespace brontavel {

struct FadeOverlay {
  int32_t sprite = 0;  // also its 3D sprite; 0 when there is no overlay
  int32_t level = 0;   // 0 invisible .. 255 black
  int32_t step = 0;    // added every frame; 0 when no fade runs
};

// Every fade, in or out, moves the overlay's level by this much a frame.
inline constexpr int32_t kFadeSpeed = 5;

struct FrameRateCounter {
  uint32_t lastCountTime = 0;
  int32_t framesCounted = 0;
  int32_t result = 0;
};

// 0 running, 1 fading out to the end, -1 the loop ends after this frame.
enum ExitState : int32_t { kRunning = 0, kFadingOut = 1, kEnding = -1 };

struct Engine {
  Engine(uint8_t* slotBlock, Backend& platformBackend)
      : slots(slotBlock), backend(platformBackend) {}

  Slots slots;
  Backend& backend;
  std::unique_ptr<Renderer> renderer;  // made once the display is open
  MemoryArena arena;
  SlotDataState slotData;
  ObjectNumberAllocator objectNumbers;
  Switches switches{};
  CommandLine commandLine;
  std::string temporaryFilePath;  // the one temporary file shutdown deletes

  Screen screen;
  WindowSkin skin;

  FXLib fx;
  Starfield starfield;
  TextPages textPages;
  AnimatedPages animatedPages;
  SineScrollers sineScrollers;
  TextScrollers textScrollers;
  ZoomText zoomText;
  TexturedObject texturedObject;
  // Set by whoever opens a 3D pass while the effects load; the textured object then makes
  // no depth buffer.
  bool passOpenedDuringLoad = false;
  MusicState music;
  SpectrumState spectrum;

  Schedule schedule;
  FadeOverlay fade;
  int32_t exitState = kRunning;
  uint8_t clearRed = 0, clearGreen = 0, clearBlue = 0;
  FrameRateCounter frameRate;
  int32_t functionKeyDelay = 0;

  // Frames the loop may show before it ends by itself; negative for no limit (the headless
  // renderer sets one).
  int64_t frameLimit = -1;
  int64_t framesShown = 0;
  // Whether shutdown opens the slot's program or document (a headless render does not).
  bool openRunTarget = true;
};

inline uint32_t PlatformMilliseconds(Engine& engine) { return engine.backend.milliseconds(); }
inline void PlatformSleep(Engine& engine, uint32_t ms) { engine.backend.sleep(ms); }

// Object numbers for new sprites, 3D sprites and images.
int NextFreeObjectNumber(Engine& engine);

// The usable bytes of a data field at payload offset of slot; see GetSlotData.
const uint8_t* GetSlotData(Engine& engine, SlotId slot, size_t offset, int32_t size);

}  // namespace brontavel
