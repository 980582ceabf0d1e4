// The effects library's sine scrollers: a text line drawn into a strip sprite a little wider
// than the screen, shown flat or column by column on a travelling sine wave. One record
// table per cell size (16 and 32); the scroll texts are shared by both.
#pragma once

#include <string_view>

#include "core/object_numbers.h"
#include "fxlib/fonts.h"
#include "fxlib/sine_scroller_tables.h"

namespace brontavel {

class Renderer;

// The record of id in the table of cellSize (16, or 32 for any other size); null for ids
// outside 0..100.
SineScrollerRecord* FindSineScroller(SineScrollerTables& tables, int cellSize, int id);

// How many characters reach into the strip from its first one: at most (W + 2 s) / s + 1.
int SineStripCharacterCount(const SineScrollerRecord& record, int cellSize);

// Stores the text with one space after it, which blanks the strip behind the last
// character as the text moves on. Numbers outside 0..100 are ignored.
void SetScrollText(SineScrollerTables& tables, int number, std::string_view text);

// Fills the record for text textNumber, at rest at (left, top), with the text entering from
// the right edge of a screen screenWidth wide; the strip sprite is made anew.
void CreateSineScroller(SineScrollerTables& tables, Renderer& renderer,
                        ObjectNumberAllocator& numbers, int cellSize, int id, int textNumber,
                        int font, int top, int left, int screenWidth);

// Switches the wave on; it stays off for a phase step of 0 or an amplitude of 0.
void SetSineWave(SineScrollerTables& tables, int cellSize, int id, int columnWidth,
                 float phaseStep, int waveAmplitude, float phaseAdvance);

// Pixels per frame; the direction is always right to left.
void SetSineSpeed(SineScrollerTables& tables, int cellSize, int id, double value);

// One frame into the renderer's display target: fills the strip, moves the text on, and
// shows the strip flat or on the wave. A record without a strip draws nothing.
void DrawSineScroller(SineScrollerTables& tables, const FontTables& fonts, Renderer& renderer,
                      int cellSize, int id);

void FreeSineScroller(SineScrollerTables& tables, Renderer& renderer, int cellSize, int id);

}  // namespace brontavel
