#include "fxlib/sine_scroller.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "fxlib/numeric.h"
#include "platform/render.h"

namespace brontavel {

namespace {

// The wave repeats every 720 units; keeping the phase within one turn keeps the column
// steps exact however long the demo runs.
constexpr float kWaveTurn = 720.0f;

int cellOf(int cellSize) { return cellSize == 16 ? 16 : 32; }

bool validNumber(int n) { return n >= 0 && n < kScrollerTableSize; }

std::string_view storedText(const SineScrollerTables& tables, int number) {
  if (number < 0 || number >= kScrollTextTableSize) return {};
  return tables.texts[number];
}

// The characters from charIndex that reach into the strip, drawn opaquely at stripX.
void fillStrip(const SineScrollerTables& tables, const FontTables& fonts, Renderer& renderer,
               const SineScrollerRecord& r, int s) {
  const int count = SineStripCharacterCount(r, s);
  const std::string_view text = storedText(tables, r.textNumber);
  const size_t first = static_cast<size_t>(r.charIndex > 0 ? r.charIndex - 1 : 0);
  if (count <= 0 || first >= text.size()) return;
  const std::string_view shown = text.substr(first, static_cast<size_t>(count));
  const int target = renderer.displayTarget();
  renderer.setDisplayTarget(r.strip);
  if (s == 16)
    DrawTextStrip16(fonts, renderer, r.font, r.stripX, shown);
  else
    DrawTextStrip32(fonts, renderer, r.font, r.stripX, shown);
  renderer.setDisplayTarget(target);
}

// Moves the text left by speed; a character that has left the strip hands the strip's start
// to the next one, and past the end of the text it starts again from the right edge.
void moveText(SineScrollerRecord& r, int s) {
  int64_t x = int64_t{r.stripX} - r.speed;
  if (x >= -s) {
    r.stripX = static_cast<int32_t>(x);
    return;
  }
  // Speeds above one cell pass several characters in one frame.
  const int64_t passed = (-s - x + s - 1) / s;
  const int64_t index = int64_t{r.charIndex} + passed;
  x += passed * s;
  if (index > r.textLength) {
    r.charIndex = 1;
    r.stripX = r.stripWidth - s;
  } else {
    r.charIndex = static_cast<int32_t>(index);
    r.stripX = static_cast<int32_t>(x);
  }
}

// Each column shows the strip one column to its right, lifted by the wave at its phase.
void showOnWave(SineScrollerRecord& r, std::vector<SpriteColumn>& columns, Renderer& renderer,
                int s) {
  const int step = r.columnWidth > 1 ? r.columnWidth : 1;
  // On a screen nobody sees only the phase moves on, added up as the drawn columns add it.
  const bool unseen = renderer.screenDrawsSkipped() && renderer.displayTarget() == kBackBuffer;
  float phase = r.phase;
  int count = 0;
  columns.clear();
  for (int x = 0; x <= r.stripWidth - s; x += step) {
    if (!unseen) {
      const float offset = wave(phase) * static_cast<float>(r.waveAmplitude);
      columns.push_back({x + r.columnWidth, r.left + x, rnd(static_cast<float>(r.top) + offset)});
    }
    phase += r.phaseStep;
    ++count;
  }
  if (!unseen)
    renderer.showSpriteColumns(r.strip, 0, r.columnWidth, s, columns.data(), columns.size(), true);
  renderer.unclipSprite(r.strip);
  phase -= (static_cast<float>(count) - r.phaseAdvance) * r.phaseStep;
  r.phase = std::isfinite(phase) ? std::fmod(phase, kWaveTurn) : 0.0f;
}

}  // namespace

int SineStripCharacterCount(const SineScrollerRecord& record, int cellSize) {
  return (record.stripWidth - record.stripX) / cellOf(cellSize) + 1;
}

SineScrollerRecord* FindSineScroller(SineScrollerTables& tables, int cellSize, int id) {
  if (!validNumber(id)) return nullptr;
  return cellOf(cellSize) == 16 ? &tables.cell16[id] : &tables.cell32[id];
}

void SetScrollText(SineScrollerTables& tables, int number, std::string_view text) {
  if (number < 0 || number >= kScrollTextTableSize) return;
  tables.texts[number].assign(text);
  tables.texts[number] += ' ';
}

void CreateSineScroller(SineScrollerTables& tables, Renderer& renderer,
                        ObjectNumberAllocator& numbers, int cellSize, int id, int textNumber,
                        int font, int top, int left, int screenWidth) {
  SineScrollerRecord* record = FindSineScroller(tables, cellSize, id);
  if (record == nullptr) return;
  const int s = cellOf(cellSize);
  // The old strip's number is used again, so rebuilding at every start-over uses no new ones.
  int strip = record->strip;
  if (strip == kNoObjectNumber || !renderer.isSprite(strip))
    strip = NextFreeObjectNumber(numbers, renderer);
  else
    renderer.freeSprite(strip);

  SineScrollerRecord& r = *record;
  r = SineScrollerRecord{};
  r.textNumber = textNumber;
  r.font = font;
  r.left = left;
  r.top = top;
  r.stripWidth = screenWidth + 2 * s;
  r.speed = 1;
  r.charIndex = 1;
  r.textLength = static_cast<int32_t>(storedText(tables, textNumber).size());
  r.stripX = screenWidth;
  r.waveOn = 0;
  if (strip != kNoObjectNumber && renderer.createSprite(strip, r.stripWidth, s)) r.strip = strip;
}

void SetSineWave(SineScrollerTables& tables, int cellSize, int id, int columnWidth,
                 float phaseStep, int waveAmplitude, float phaseAdvance) {
  SineScrollerRecord* r = FindSineScroller(tables, cellSize, id);
  if (r == nullptr) return;
  r->columnWidth = columnWidth;
  r->phaseStep = phaseStep;
  r->waveAmplitude = waveAmplitude;
  r->phaseAdvance = phaseAdvance;
  r->phase = 0;
  r->waveOn = phaseStep != 0.0f && waveAmplitude != 0 ? 1 : 0;
}

void SetSineSpeed(SineScrollerTables& tables, int cellSize, int id, double value) {
  SineScrollerRecord* r = FindSineScroller(tables, cellSize, id);
  if (r == nullptr) return;
  r->speed = rnd(std::fabs(value));
}

void DrawSineScroller(SineScrollerTables& tables, const FontTables& fonts, Renderer& renderer,
                      int cellSize, int id) {
  SineScrollerRecord* record = FindSineScroller(tables, cellSize, id);
  if (record == nullptr || record->strip == kNoObjectNumber || !renderer.isSprite(record->strip))
    return;
  SineScrollerRecord& r = *record;
  const int s = cellOf(cellSize);
  fillStrip(tables, fonts, renderer, r, s);
  moveText(r, s);
  if (r.waveOn == 0) {
    renderer.clipSprite(r.strip, 0, 0, r.stripWidth, s);
    renderer.showSpriteKeyed(r.strip, r.left, r.top);
    renderer.unclipSprite(r.strip);
    return;
  }
  showOnWave(r, tables.waveColumns, renderer, s);
}

void FreeSineScroller(SineScrollerTables& tables, Renderer& renderer, int cellSize, int id) {
  SineScrollerRecord* r = FindSineScroller(tables, cellSize, id);
  if (r == nullptr) return;
  if (r->strip != kNoObjectNumber) renderer.freeSprite(r->strip);
  *r = SineScrollerRecord{};
}

}  // namespace brontavel
