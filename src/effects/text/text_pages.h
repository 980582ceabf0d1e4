// The text pages: a block of lines at a fixed place, shown page after page (held whole,
// typed out, or the first page standing still), with alternative line texts that the
// function keys swap in. The animated page modes build on the parsed text (animated_pages).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/slots.h"
#include "effects/effect_context.h"

namespace brontavel {

class Renderer;
struct FontTables;

inline constexpr int kPageModeTypewriter = 1;
inline constexpr int kLastSimplePageMode = 5;  // above: the animated modes
// More lines than any screen can hold even in the 8-pixel font; a larger lastLine is cut
// to this so the tables stay small whatever the slot says.
inline constexpr int32_t kMaxPageLines = 1024;

struct PageSettings {
  int32_t left = 0;
  int32_t top = 0;
  int32_t pageMode = 0;
  int32_t alignment = 0;
  int32_t lastLine = 0;
  int32_t holdTime = 0;
  int32_t fontSize = 0;
  int32_t lastPage = 0;
};

// Each table holds linesPerPage entries per parsed page, page after page. Pages the text
// never reached have no entries: they can never be shown.
struct TextPages {
  PageSettings settings;
  bool loaded = false;
  int32_t linesPerPage = 0;  // lastLine + 1, cut to 0..kMaxPageLines
  int32_t parsedPages = 0;
  std::vector<std::string> lineText;
  std::vector<std::string> altText;
  std::vector<uint8_t> swapped;
  std::vector<uint8_t> shown;
  int32_t pageCount = 0;  // index of the last page to show
  int32_t lineLength = 0;
  int32_t page = 0, line = 0, holdCount = 0, typedCount = 0;
};

// Reads the settings and splits the page text into pages and lines. A line with an
// alternative text switches functionKeys on.
void ParsePages(TextPages& pages, const Slots& slots, int32_t& functionKeys);

// The load step: ParsePages over the run's slots and switches.
void LoadTextPages(TextPages& pages, EffectContext& context);

// Pixels of a cell of the font size setting; 0 for a size the fonts do not have.
int PageCellSize(int32_t fontSize);

// Whether the pages were parsed and draw with the font of that size setting (0, 1, 2).
bool PagesUseFontSize(const TextPages& pages, int32_t fontSize);

// The table index of a line of a page; -1 outside the parsed tables.
int PageEntry(const TextPages& pages, int32_t line, int32_t page);

// One frame of page modes 0..5 at layer type 13; nothing before ParsePages.
void DrawPages(TextPages& pages, const FontTables& fonts, Renderer& renderer);

// Layer type 13 in page modes 0..5; the animated modes draw their own lines.
void DrawTextPages(TextPages& pages, EffectContext& context);

// Function key k (0..9) after the music's track switch; only page modes 0..5 take it.
void PageKey(TextPages& pages, int k, bool trackSwitched);

// The schedule started over: back to the first page, nothing typed.
void ResetPagePosition(TextPages& pages);

}  // namespace brontavel
