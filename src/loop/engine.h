// The engine: every value a run of the demo owns, in one struct, so that a test can make
// as many fresh engines as it likes over slot blocks it built. Only the loop and the player
// see it whole; effects get an EffectContext, the music its MusicContext.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/arena.h"
#include "core/object_numbers.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/slot_data.h"
#include "core/slots.h"
#include "core/switches.h"
#include "display/screen.h"
#include "display/window_skin.h"
#include "effects/effect_context.h"
#include "fxlib/fxlib.h"
#include "loop/effect_table.h"
#include "loop/fade.h"
#include "loop/layers.h"
#include "loop/schedule.h"
#include "music/analyser.h"
#include "music/playback.h"
#include "platform/platform.h"
#include "platform/render.h"

namespace brontavel {

struct FrameRateCounter {
  uint32_t lastCountTime = 0;
  int32_t framesCounted = 0;
  int32_t result = 0;
};

struct Engine {
  Engine(uint8_t* slotBlock, Backend& platformBackend);
  // Effects and the scroll text codes hold references into the engine.
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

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
  EffectStatesPointer effects = MakeEffectStates();  // one state per row of the effect table
  // Per row of the effect table: whether its switch was on when the effects were loaded.
  // Empty before the load.
  std::vector<bool> effectsBuilt;
  EffectControls controls;
  std::optional<EffectContext> context;  // made with the renderer; see OpenEffectContext
  MusicState music;
  SpectrumState spectrum;

  Schedule schedule;
  ScheduleLayerEntries layerEntries{schedule};
  FadeOverlay fade;
  int32_t exitState = kRunning;
  uint8_t clearRed = 0, clearGreen = 0, clearBlue = 0;
  FrameRateCounter frameRate;
  int32_t functionKeyDelay = 0;

  // Frames the loop may show before it ends by itself; negative for no limit (the headless
  // renderer sets one).
  int64_t frameLimit = -1;
  int64_t framesShown = 0;
  // Frames before this one are played without drawing on the screen: every effect, the
  // schedule, the random numbers and the music move on as ever, only nobody sees them (a
  // headless run seeking ahead).
  int64_t firstDrawnFrame = 0;
  // Whether shutdown opens the slot's program or document (a headless render does not).
  bool openRunTarget = true;
  // Threads the renderer draws each frame with; 0 for one per 640 x 480 of the frame, at
  // most the machine's cores and 8.
  int renderThreads = 1;
  // Where a screenshot goes when the folder above the pictures folder takes none (HOME unset
  // or not writable): the home the password database names, then the player's own folder.
  std::vector<std::string> screenshotFallbacks = {AccountHomeFolder(), ProgramFolder()};
};

inline uint32_t PlatformMilliseconds(Engine& engine) { return engine.backend.milliseconds(); }
inline void PlatformSleep(Engine& engine, uint32_t ms) { engine.backend.sleep(ms); }

// Makes engine.context over the renderer, which must exist.
void OpenEffectContext(Engine& engine);

// What the music and the analyser use of the engine.
MusicContext MusicContextOf(Engine& engine);
AnalyserContext AnalyserContextOf(Engine& engine);

// Object numbers for new sprites, 3D sprites and images.
int NextFreeObjectNumber(Engine& engine);

}  // namespace brontavel
