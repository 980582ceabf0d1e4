/*
 * Turns parsed text pages into 3D sprites and animates them one group of lines after another. The
 * build makes a record per line with its start position, size, opacity and state bits, and draws
 * its text into a sprite. Each frame then passes the lines of the current group through the
 * movement functions, which act on the bits they know and swap them to enter the next state. The
 * leaving states wait until the previous frame left nothing of the group visible, then move
 * pageStart on; past the last line, the saved start values come back and the cycle repeats.
 */
#include "effects/text/animated_pages.h"

#include <algorithm>
#include <string_view>

#include "core/slot_fields.h"
#include "effects/text/text_pages.h"
#include "fxlib/fonts.h"
#include "fxlib/fxlib.h"
#include "fxlib/numeric.h"
#include "platform/platform.h"
#include "platform/render.h"

namespace brontavel {
namespace {

AnimatedPageSettings ReadAnimatedSettings(const Slots& slots) {
  AnimatedPageSettings s;
  s.speed = slots.float32(PGEFields::speed);
  s.alphaStep = slots.int32(PGEFields::alphaStep);
  s.startFlags = static_cast<uint32_t>(slots.int32(PGEFields::startFlags));
  s.bottom = slots.int32(PGEFields::bottom);
  return s;
}

// Opacities and counters are moved by steps from the slot: they saturate instead of
// overflowing.
int32_t Add(int32_t value, int64_t step) {
  return saturateToInt32(static_cast<double>(value) + static_cast<double>(step));
}

// A stored bottom of 0 means the screen's lower border: height 480 and border 40 give 440. A value
// not below the top is taken as a height instead: 100 stored with top 150 gives 250. Anything
// larger is already a screen row.
int32_t TextAreaBottom(int32_t stored, int32_t top, const PageScreen& screen) {
  if (stored == 0) return saturateToInt32(static_cast<double>(screen.height) - screen.border);
  if (stored <= top) return saturateToInt32(static_cast<double>(stored) + top);
  return stored;
}

// Only the two named bits change, so a drift or pulse goes on alongside a fade. The callers test
// the bits one after another, so a state whose test comes later in the same function already runs
// in the frame of the switch.
void Switch(uint32_t& flags, uint32_t from, uint32_t to) { flags = (flags & ~from) | to; }

void DrawLineSprite(const FontTables& fonts, Renderer& renderer, int sprite, int cell,
                    std::string_view text) {
  // The previous target is put back at the end, so later drawing does not land in the line's
  // sprite. A cell size other than 8, 16 or 32 draws no text.
  const int target = renderer.displayTarget();
  renderer.setDisplayTarget(sprite);
  if (cell == 8) DrawText8(fonts, renderer, 0, 0, 0, text, kAlignLeft);
  if (cell == 16) DrawText16(fonts, renderer, 0, 0, 0, text, kAlignLeft);
  if (cell == 32) DrawText32(fonts, renderer, 0, 0, 0, text, kAlignLeft);
  renderer.setDisplayTarget(target);
}

void Zoom(Renderer& renderer, const PageLine& line) {
  renderer.zoomSprite3D(line.sprite, rnd(line.zoomW), rnd(line.zoomH));
}

// Restoring the flags matters for lines left in a leaving state: once one line has called
// NextGroup, the rest of its group is no longer visited. The start values were rounded to whole
// numbers when saved; y and hold carry over from the cycle before.
void StartNewCycle(AnimatedPages& animated) {
  animated.pageStart = 0;
  animated.anyVisible = false;
  for (PageLine& line : animated.lines) {
    line.flags = animated.settings.startFlags;
    line.x = static_cast<float>(line.startX);
    line.zoomW = static_cast<float>(line.startZoomW);
    line.zoomH = static_cast<float>(line.startZoomH);
    line.alpha = line.startAlpha;
  }
}

void NextGroup(AnimatedPages& animated) { animated.pageStart += animated.groupSize; }

// Bounces the line between the edges of the text area. A line passing the right edge switches to
// DriftLeft and takes that step back in the same call, while one passing the left edge waits until
// the next frame, because DriftRight is tested first. Up and down behave like right and left here.
void Drift(const AnimatedPages& animated, PageLine& line) {
  const float speed = animated.settings.speed;
  if (line.flags & LineFlag::DriftRight) {
    line.x += speed;
    if (line.x + line.zoomW > animated.right)
      Switch(line.flags, LineFlag::DriftRight, LineFlag::DriftLeft);
  }
  if (line.flags & LineFlag::DriftLeft) {
    line.x -= speed;
    if (line.x < animated.left) Switch(line.flags, LineFlag::DriftLeft, LineFlag::DriftRight);
  }
  if (line.flags & LineFlag::DriftUp) {
    line.y -= speed;
    if (line.y < animated.top) Switch(line.flags, LineFlag::DriftUp, LineFlag::DriftDown);
  }
  if (line.flags & LineFlag::DriftDown) {
    line.y += speed;
    if (line.y + line.height > animated.bottom)
      Switch(line.flags, LineFlag::DriftDown, LineFlag::DriftUp);
  }
}

// Swings the width between half and full and the height between half a cell and a full cell. The
// height moves 12.5 times slower, so speed 2.5 changes it by 0.2 a frame. The width alone decides
// the turn; the height just stops at its limit.
void Pulse(const AnimatedPages& animated, PageLine& line, Renderer& renderer) {
  const float speed = animated.settings.speed;
  const float cell = static_cast<float>(animated.cell);
  if (line.flags & LineFlag::PulseGrow) {
    line.zoomW += speed;
    line.zoomH = std::min(line.zoomH + speed / 12.5f, cell);
    if (line.zoomW >= line.width) {
      line.zoomW = static_cast<float>(line.width);
      Switch(line.flags, LineFlag::PulseGrow, LineFlag::PulseShrink);
    }
    Zoom(renderer, line);
  }
  if (line.flags & LineFlag::PulseShrink) {
    line.zoomW -= speed;
    line.zoomH = std::max(line.zoomH - speed / 12.5f, static_cast<float>(animated.cell / 2));
    if (line.zoomW <= line.width / 2) {
      line.zoomW = static_cast<float>(line.width / 2);
      Switch(line.flags, LineFlag::PulseShrink, LineFlag::PulseGrow);
    }
    Zoom(renderer, line);
  }
}

// Holds a line that has arrived; true once it has been held longer than holdTime.
bool HeldLongEnough(const AnimatedPages& animated, PageLine& line) {
  // With holdTime 2 the calls return false, false, true. The counter goes back to 0 at the end, so
  // the next arrival is held for the full time again.
  line.hold = Add(line.hold, 1);
  if (line.hold <= animated.holdTime) return false;
  line.hold = 0;
  return true;
}

// An opaque line is pinned at 255 and pushed over it again by the next step, which is what keeps
// the hold counter running. This needs an alphaStep above 0.
void Fade(AnimatedPages& animated, PageLine& line) {
  const int32_t step = animated.settings.alphaStep;
  if (line.flags & LineFlag::FadeIn) {
    line.alpha = Add(line.alpha, step);
    if (line.alpha > 255) {
      line.alpha = 255;
      if (HeldLongEnough(animated, line)) Switch(line.flags, LineFlag::FadeIn, LineFlag::FadeOut);
    }
  }
  if (line.flags & LineFlag::FadeOut) {
    line.alpha = std::max(Add(line.alpha, -int64_t{step}), 0);
    // anyVisible still describes the previous frame here, so a line that has faded out early waits
    // at 0 until the whole group is gone.
    if (!animated.anyVisible) {
      Switch(line.flags, LineFlag::FadeOut, LineFlag::FadeIn);
      NextGroup(animated);
    }
  }
}

// Moves lines in from a side, holds them and moves them out again while their opacity changes.
// Sliding in gains 3 more opacity a frame than alphaStep, so the line brightens even when the step
// is 0.
void Slide(AnimatedPages& animated, PageLine& line) {
  const int32_t step = animated.settings.alphaStep;
  if (line.flags & LineFlag::SlideInFromLeft) {
    line.alpha = std::min(Add(line.alpha, int64_t{step} + 3), 255);
    const float stop = animated.right - line.zoomW;
    if (line.x + line.zoomW >= animated.right) {
      line.alpha = 255;
      line.x = stop;
      if (HeldLongEnough(animated, line))
        Switch(line.flags, LineFlag::SlideInFromLeft, LineFlag::SlideOutLeft);
    } else {
      line.x = std::min(line.x + 8, stop);
    }
  }
  if (line.flags & LineFlag::SlideOutLeft) {
    // Opacity may run below 0 while other lines of the group are still visible; StartNewCycle puts
    // the start value back.
    line.alpha = Add(line.alpha, -int64_t{step});
    if (line.alpha > 0) {
      line.x -= 3;
    } else if (!animated.anyVisible) {
      line.x = -2.0f * animated.maxWidth;
      Switch(line.flags, LineFlag::SlideOutLeft, LineFlag::SlideInFromLeft);
      NextGroup(animated);
    }
  }
  if (line.flags & LineFlag::SlideInFromRight) {
    line.alpha = std::min(Add(line.alpha, int64_t{step} + 3), 255);
    if (line.x <= animated.left) {
      line.x = static_cast<float>(animated.left);
      if (HeldLongEnough(animated, line))
        Switch(line.flags, LineFlag::SlideInFromRight, LineFlag::SlideOutRight);
    } else {
      line.x = std::max(line.x - 6, static_cast<float>(animated.left));
    }
  }
  if (line.flags & LineFlag::SlideOutRight) {
    line.x += 2;
    line.alpha = Add(line.alpha, -int64_t{step});
    if (!animated.anyVisible) {
      line.alpha = 0;
      line.x = static_cast<float>(animated.screenWidth);
      Switch(line.flags, LineFlag::SlideOutRight, LineFlag::SlideInFromRight);
      NextGroup(animated);
    }
  }
}

// Scrolls the whole text through the area, fading lines in at one edge and out beyond the middle.
// It does not change pageStart: the build makes all lines one group for these states, and each
// line goes back to the end of the queue by itself.
void RiseAndFall(const AnimatedPages& animated, PageLine& line) {
  const float speed = animated.settings.speed;
  const int32_t step = animated.settings.alphaStep;
  // Top 100 and bottom 400 give 300 / 2 + 100 = 250. The 64-bit difference keeps extreme slot
  // values from overflowing.
  const double middle = (int64_t{animated.bottom} - animated.top) / 2 + int64_t{animated.top};
  const double throughText = static_cast<double>(animated.lineCount) * animated.cell;
  if (line.flags & LineFlag::Rise) {
    line.y -= speed;
    if (line.y <= static_cast<double>(animated.bottom) - animated.cell)
      line.alpha = Add(line.alpha, step);
    if (line.alpha > 255) {
      line.alpha = 255;
      if (line.y < middle - animated.cell) {
        // Takes back this frame's step, because the RiseOn block below runs in the same call and
        // subtracts speed again.
        line.y += speed;
        Switch(line.flags, LineFlag::Rise, LineFlag::RiseOn);
      }
    }
  }
  if (line.flags & LineFlag::RiseOn) {
    line.y -= speed;
    line.alpha = Add(line.alpha, -int64_t{step});
    if (line.alpha < 0) {
      line.alpha = 0;
      // Places the line a full text height below the bottom edge, so it follows the other lines
      // instead of overlapping them: 20 lines of 16 pixels put it 320 pixels down.
      line.y = static_cast<float>(throughText + animated.bottom);
      Switch(line.flags, LineFlag::RiseOn, LineFlag::Rise);
    }
  }
  if (line.flags & LineFlag::Fall) {
    line.y += speed;
    if (line.y >= animated.top) line.alpha = Add(line.alpha, step);
    if (line.alpha > 255) {
      line.alpha = 255;
      if (line.y > middle) {
        // As with Rise, this cancels the step that the FallOn block is about to repeat.
        line.y -= speed;
        Switch(line.flags, LineFlag::Fall, LineFlag::FallOn);
      }
    }
  }
  if (line.flags & LineFlag::FallOn) {
    line.y += speed;
    line.alpha = Add(line.alpha, -int64_t{step});
    if (line.alpha < 1) {
      line.alpha = 0;
      line.y = static_cast<float>(animated.top - throughText);
      Switch(line.flags, LineFlag::FallOn, LineFlag::Fall);
    }
  }
}

// Opens a line from nothing to its full size, holds it, then lets it grow on past that size while
// it fades at twice alphaStep. The new size has to be handed to the sprite each frame, as the
// position and opacity alone go with the show call.
void ZoomOpenAndOn(AnimatedPages& animated, PageLine& line, Renderer& renderer) {
  if (line.flags & LineFlag::ZoomOpen) {
    line.alpha = 255;
    line.zoomW += 2;
    line.zoomH = std::min(line.zoomH + 0.2f, static_cast<float>(line.height));
    if (line.zoomW >= line.width) {
      line.zoomW = static_cast<float>(line.width);
      if (HeldLongEnough(animated, line)) Switch(line.flags, LineFlag::ZoomOpen, LineFlag::ZoomOn);
    }
    Zoom(renderer, line);
  }
  if (line.flags & LineFlag::ZoomOn) {
    line.zoomW += 2;
    line.zoomH += 0.2f;
    line.alpha = Add(line.alpha, -2 * int64_t{animated.settings.alphaStep});
    if (!animated.anyVisible) {
      line.zoomW = line.zoomH = 0;
      line.hold = 0;
      Switch(line.flags, LineFlag::ZoomOn, LineFlag::ZoomOpen);
      NextGroup(animated);
    }
    Zoom(renderer, line);
  }
}

}  // namespace

void BuildAnimatedPages(AnimatedPages& animated, const TextPages& pages, const Slots& slots,
                        const FontTables& fonts, Renderer& renderer, ObjectNumberAllocator& numbers,
                        Backend& backend, const PageScreen& screen) {
  // Starts from an empty record, so a rebuild inherits no lines, maxWidth or pageStart from
  // earlier pages.
  animated = AnimatedPages{};
  animated.settings = ReadAnimatedSettings(slots);
  animated.loaded = true;
  const PageSettings& p = pages.settings;
  const AnimatedPageSettings& s = animated.settings;
  animated.left = p.left;
  animated.top = p.top;
  animated.holdTime = p.holdTime;
  animated.screenWidth = screen.width;
  animated.bottom = TextAreaBottom(s.bottom, p.top, screen);
  animated.cell = PageCellSize(p.fontSize);
  const int32_t cell = animated.cell;
  // pageCount works as the index of the last page: a value of 2 shows 3 pages, provided that many
  // were parsed.
  const int32_t pagesShown = std::min(pages.pageCount + 1, pages.parsedPages);
  animated.lineCount = pagesShown * pages.linesPerPage;
  animated.groupSize = pages.linesPerPage;

  // Past the largest sprite a line could never be on screen anyway.
  const size_t longestText = cell > 0 ? static_cast<size_t>(kMaxObjectSide / cell) : 0;
  animated.lines.resize(static_cast<size_t>(animated.lineCount));
  int32_t j = 0, k = 0;
  for (int32_t r = 0; r < animated.lineCount; ++r) {
    PageLine& line = animated.lines[r];
    const std::string& text =
        pages.lineText[PageEntry(pages, r % pages.linesPerPage, r / pages.linesPerPage)];
    // An empty line becomes one space, which gives its sprite a width of one cell instead of 0.
    line.text = text.empty() ? std::string(" ") : text.substr(0, longestText);
    line.flags = s.startFlags;
    line.width = static_cast<int32_t>(line.text.size()) * cell;
    line.height = cell;
    line.zoomW = static_cast<float>(line.width);
    line.zoomH = static_cast<float>(cell);
    line.x = static_cast<float>(p.left);
    line.y = static_cast<float>(static_cast<double>(p.top) + static_cast<double>(j) * cell);
    animated.maxWidth = std::max(animated.maxWidth, line.width);
    if (s.startFlags & LineFlag::FadeIn) {
      line.alpha = Add(-255, -int64_t{255 / animated.groupSize} * k);
    }
    if (s.startFlags & (LineFlag::SlideInFromLeft | LineFlag::SlideInFromRight)) {
      line.flags &= ~LineFlag::DriftRight;
      line.alpha = 0;
    }
    if (s.startFlags & LineFlag::Rise) {
      line.alpha = 0;
      line.y =
          static_cast<float>(static_cast<double>(animated.bottom) + static_cast<double>(j) * cell);
      // Set before the wrap test on j below, so j counts through the whole text and the lines
      // queue up one cell apart under the bottom edge instead of restarting at each page.
      animated.groupSize = animated.lineCount;
    }
    if (s.startFlags & LineFlag::Fall) {
      line.alpha = 0;
      // Stacks the lines upwards from the top edge, so the first line of the text enters first.
      line.y = static_cast<float>(static_cast<double>(p.top) - static_cast<double>(j) * cell);
      animated.groupSize = animated.lineCount;
    }
    if (s.startFlags & LineFlag::PulseGrow) {
      line.zoomW = static_cast<float>(backend.Random(line.width));
      // A random divisor of 0 stands for the largest quotient the pulse allows: the cell.
      const int divisor = backend.Random(cell);
      // Cell 16 with divisor 3 gives a starting height of 5.
      line.zoomH = static_cast<float>(divisor == 0 ? cell : cell / divisor);
    }
    if (s.startFlags & LineFlag::ZoomOpen) line.zoomW = line.zoomH = 0;
    if (++j >= animated.groupSize) j = 0;
    if ((s.startFlags & LineFlag::FadeIn) && ++k >= animated.groupSize) k = 0;
  }
  // maxWidth is final only after the first loop, which is why the start positions are left to a
  // second one. Left 40, a widest line of 320 and cell 16 give 376, one cell of room for the
  // widest line.
  animated.right = saturateToInt32(static_cast<double>(animated.maxWidth) + p.left + cell);

  for (PageLine& line : animated.lines) {
    const int number = NextFreeObjectNumber(numbers, renderer);
    // If a number or sprite can't be had, the line keeps kNoObjectNumber: it still runs through
    // its states and keeps the group's timing, but is not shown.
    if (number != kNoObjectNumber && renderer.createSprite(number, line.width, line.height, true) &&
        renderer.createSprite3D(number)) {
      line.sprite = number;
      DrawLineSprite(fonts, renderer, number, cell, line.text);
    }
    if (s.startFlags & LineFlag::FadeIn) {
      // Centres the line within the widest one: left 40, maxWidth 320 and width 160 give 40 + 160
      // - 80 = 120.
      line.x = static_cast<float>(static_cast<double>(p.left) + animated.maxWidth / 2 -
                                  line.zoomW / 2.0);
    } else if (s.startFlags & LineFlag::SlideInFromLeft) {
      line.x = static_cast<float>(-animated.maxWidth);
    } else if (s.startFlags & LineFlag::SlideInFromRight) {
      line.x =
          static_cast<float>(static_cast<double>(screen.width) + animated.maxWidth - line.zoomW);
    } else {
      line.x = static_cast<float>(p.left);
    }
    // Saved last, once x, zoom and opacity have their final start values, for StartNewCycle to
    // restore.
    line.startX = rnd(line.x);
    line.startZoomW = rnd(line.zoomW);
    line.startZoomH = rnd(line.zoomH);
    line.startAlpha = line.alpha;
  }
}

void DrawAnimatedPages(AnimatedPages& animated, Renderer& renderer) {
  if (!animated.loaded) return;
  for (int32_t i = 0; i < animated.groupSize; ++i) {
    // Tested for every line, since a movement function may push pageStart past the end during the
    // loop. The frame that starts a new cycle shows no further lines.
    if (animated.pageStart >= animated.lineCount) {
      StartNewCycle(animated);
      return;
    }
    const int32_t r = animated.pageStart + i;
    // Several lines may each start the next group in one frame; past the last record there
    // is nothing to move.
    if (r >= animated.lineCount) continue;
    PageLine& line = animated.lines[r];
    Drift(animated, line);
    Pulse(animated, line, renderer);
    Fade(animated, line);
    Slide(animated, line);
    RiseAndFall(animated, line);
    ZoomOpenAndOn(animated, line, renderer);
    if (line.alpha > 0 && line.sprite != kNoObjectNumber) {
      renderer.showSprite3D(line.sprite, rnd(line.x), rnd(line.y), line.alpha);
    }
  }
  // Worked out after all lines have moved, so in the next frame every line of the group decides on
  // the same value. If pageStart has just moved, it describes the new group.
  animated.anyVisible = false;
  const int32_t groupEnd = std::min(animated.pageStart + animated.groupSize, animated.lineCount);
  for (int32_t r = animated.pageStart; r < groupEnd; ++r) {
    if (animated.lines[r].alpha > 0) animated.anyVisible = true;
  }
}

void LoadAnimatedPages(AnimatedPages& animated, const TextPages& pages, EffectContext& context) {
  // The simple page modes leave loaded false, so DrawAnimatedPages returns at once for them.
  if (pages.settings.pageMode <= kLastSimplePageMode) return;
  const Screen& screen = context.screen;
  BuildAnimatedPages(animated, pages, context.slots, context.fx.fonts, context.renderer,
                     context.objectNumbers, context.backend, PageScreen{screen.W, screen.H, screen.B});
}

// Puts pageStart where DrawAnimatedPages takes the cycle as finished; the next draw then resets
// the lines and shows nothing until the frame after.
void RestartAnimatedPages(AnimatedPages& animated) { animated.pageStart = animated.lineCount; }

}  // namespace brontavel
