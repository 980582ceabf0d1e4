// The animated text pages (page modes above 5): every parsed line becomes a 3D sprite with
// a small state machine of its own that fades, slides, rises, falls, zooms, drifts and
// pulses it, group by group.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object_numbers.h"
#include "core/slots.h"
#include "effects/effect_context.h"

namespace brontavel {

class Backend;
class Renderer;
struct FontTables;
struct TextPages;

// The states of a line, as stored in the slot's start flags.
namespace LineFlag {
constexpr uint32_t FadeIn = 1, SlideInFromLeft = 2, SlideInFromRight = 4, Rise = 8, Fall = 16,
                   ZoomOpen = 32, FadeOut = 64, SlideOutLeft = 128, SlideOutRight = 256,
                   RiseOn = 512, FallOn = 1024, ZoomOn = 2048, DriftRight = 4096, DriftLeft = 8192,
                   DriftUp = 16384, DriftDown = 32768, PulseGrow = 65536, PulseShrink = 131072;
}

struct AnimatedPageSettings {
  float speed = 0;
  int32_t alphaStep = 0;
  uint32_t startFlags = 0;
  int32_t bottom = 0;  // as stored; AnimatedPages::bottom is the one in use
};

struct PageLine {
  std::string text;
  int sprite = kNoObjectNumber;  // also its 3D sprite
  int32_t startX = 0;
  int32_t width = 0, height = 0;
  int32_t startZoomW = 0, startZoomH = 0, startAlpha = 0;
  uint32_t flags = 0;
  int32_t alpha = 0;
  int32_t hold = 0;
  float x = 0, y = 0;
  float zoomW = 0, zoomH = 0;
};

// The screen the lines move on.
struct PageScreen {
  int32_t width = 0;
  int32_t height = 0;
  int32_t border = 0;  // B
};

struct AnimatedPages {
  AnimatedPageSettings settings;
  bool loaded = false;
  int32_t left = 0, top = 0, holdTime = 0;
  int32_t screenWidth = 0;
  int32_t bottom = 0;
  int32_t cell = 0;
  int32_t lineCount = 0;  // N
  int32_t groupSize = 0;
  int32_t pageStart = 0;
  int32_t maxWidth = 0;
  int32_t right = 0;
  bool anyVisible = false;
  std::vector<PageLine> lines;
};

// Makes one line record and its sprite per parsed line, after ParsePages.
void BuildAnimatedPages(AnimatedPages& animated, const TextPages& pages, const Slots& slots,
                        const FontTables& fonts, Renderer& renderer, ObjectNumberAllocator& numbers,
                        Backend& backend, const PageScreen& screen);

// The load step in the animated page modes, after the fonts were loaded.
void LoadAnimatedPages(AnimatedPages& animated, const TextPages& pages, EffectContext& context);

// One frame at layer type 13 in the animated modes; nothing before BuildAnimatedPages.
void DrawAnimatedPages(AnimatedPages& animated, Renderer& renderer);

// The schedule ended the pages' entry: the next draw starts a new cycle.
void RestartAnimatedPages(AnimatedPages& animated);

}  // namespace brontavel
