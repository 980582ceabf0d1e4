/*
 * Splits the slot's page text into lines and draws one page of them per frame. ParsePages must run
 * first: it fills lineText, altText, shown and swapped, four parallel tables that PageEntry
 * indexes by page and line. DrawPages draws the shown lines of the current page, lets the
 * typewriter add to the line in progress, then counts holdCount down and turns the page when it
 * runs out. PageKey swaps texts inside the same tables, so a swap appears at the next draw.
 */
#include "effects/text/text_pages.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include "core/slot_fields.h"
#include "fxlib/fonts.h"
#include "fxlib/fxlib.h"
#include "fxlib/numeric.h"

namespace brontavel {
namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kEndOfText = 1;

PageSettings ReadPageSettings(const Slots& slots) {
  PageSettings s;
  s.left = slots.int32(PGEFields::left);
  s.top = slots.int32(PGEFields::top);
  s.pageMode = slots.int32(PGEFields::pageMode);
  s.alignment = slots.int32(PGEFields::alignment);
  s.lastLine = slots.int32(PGEFields::lastLine);
  s.holdTime = slots.int32(PGEFields::holdTime);
  s.fontSize = slots.int32(PGEFields::fontSize);
  s.lastPage = slots.int32(PGEFields::lastPage);
  return s;
}

struct TextReader {
  const uint8_t* data;
  size_t size;
  size_t position = 0;
};

// The next line's characters; false when the text ended inside it (byte 1, or the end of
// the slot, which ends a text that has no byte 1 the same way).
bool ReadLine(TextReader& reader, std::string& characters) {
  while (reader.position < reader.size) {
    const uint8_t byte = reader.data[reader.position++];
    if (byte == kCarriageReturn) {
      // The byte after it is the line feed, whatever it holds.
      reader.position = std::min(reader.position + 1, reader.size);
      return true;
    }
    // Characters gathered before the end byte stay in the string, so the caller still gets a
    // partial last line. Other bytes below 32 are dropped without ending the line.
    if (byte == kEndOfText) return false;
    if (byte >= 32) characters.push_back(static_cast<char>(byte));
  }
  return false;
}

// Grows the four tables together by one page of empty, unshown, unswapped lines. PageEntry accepts
// the new page only once parsedPages has counted it.
void AddPage(TextPages& pages) {
  const size_t entries = pages.lineText.size() + static_cast<size_t>(pages.linesPerPage);
  pages.lineText.resize(entries);
  pages.altText.resize(entries);
  pages.swapped.resize(entries, 0);
  pages.shown.resize(entries, 0);
  ++pages.parsedPages;
}

int32_t LengthAt(const TextPages& pages, int32_t line, int32_t page) {
  const int entry = PageEntry(pages, line, page);
  return entry < 0 ? 0 : static_cast<int32_t>(pages.lineText[entry].size());
}

using DrawTextOperation = void (*)(const FontTables&, Renderer&, int, int, int, std::string_view,
                                   int);

// Null for an unknown size: nothing is drawn then, but DrawPages still runs the typing and hold
// counts.
DrawTextOperation DrawTextOfSize(int32_t fontSize) {
  switch (fontSize) {
    case 0:
      return DrawText8;
    case 1:
      return DrawText16;
    case 2:
      return DrawText32;
    default:
      return nullptr;
  }
}

// Any top the slot holds, without overflowing.
int32_t LineY(const PageSettings& s, int32_t line, int cell) {
  return saturateToInt32(static_cast<double>(s.top) + static_cast<double>(line) * cell);
}

int32_t Alignment(int32_t alignment) {
  return alignment == kAlignCentre || alignment == kAlignRight ? alignment : kAlignLeft;
}

void NextPage(TextPages& pages) {
  // Mode 0 keeps its lines shown from the parse on. The typewriter clears them on every page, so a
  // page that comes round again is typed afresh.
  if (pages.settings.pageMode != 0) std::fill(pages.shown.begin(), pages.shown.end(), 0);
  // pageCount is an index, not a count: with 2 the pages run 0, 1, 2, 0.
  pages.page = pages.page + 1 > pages.pageCount ? 0 : pages.page + 1;
  // The typewriter starts the new page with the length of its own first line.
  pages.lineLength = LengthAt(pages, pages.line, pages.page);
}

void TypeOneCharacter(TextPages& pages, DrawTextOperation drawText, const FontTables& fonts,
                      Renderer& renderer, int cell) {
  const PageSettings& s = pages.settings;
  const int entry = PageEntry(pages, pages.line, pages.page);
  if (entry < 0) return;
  if (drawText) {
    const std::string& text = pages.lineText[entry];
    // PageKey can swap in a shorter text while this line is being typed, so the count is cut to
    // the present length.
    const size_t typed = std::min<size_t>(std::max(pages.typedCount, 0), text.size());
    drawText(fonts, renderer, 0, s.left, LineY(s, pages.line, cell),
             std::string_view(text).substr(0, typed), Alignment(s.alignment));
  }
  ++pages.typedCount;
  if (pages.typedCount <= pages.lineLength) return;
  if (!pages.lineText[entry].empty()) pages.shown[entry] = 1;
  // Later lines start with one character typed, while the first line of a page starts with none.
  // An empty line takes one frame.
  pages.typedCount = 1;
  ++pages.line;
  if (pages.line >= pages.linesPerPage) {
    pages.line = 0;
    pages.typedCount = 0;
    // DrawPages counts this down in the same call, so the frame that completes the page is the
    // first of the hold. A hold time of 0 never turns the page; it is typed again from its first
    // line.
    pages.holdCount = s.holdTime;
  }
  pages.lineLength = LengthAt(pages, pages.line, pages.page);
}

}  // namespace

int PageCellSize(int32_t fontSize) {
  switch (fontSize) {
    case 0:
      return 8;
    case 1:
      return 16;
    case 2:
      return 32;
    default:
      return 0;
  }
}

bool PagesUseFontSize(const TextPages& pages, int32_t fontSize) {
  return pages.loaded && pages.settings.fontSize == fontSize;
}

// The one place that turns line and page into an index. Callers test for -1 before they touch the
// tables.
int PageEntry(const TextPages& pages, int32_t line, int32_t page) {
  if (line < 0 || line >= pages.linesPerPage || page < 0 || page >= pages.parsedPages) return -1;
  return page * pages.linesPerPage + line;
}

void ParsePages(TextPages& pages, const Slots& slots, int32_t& functionKeys) {
  pages = TextPages{};
  pages.settings = ReadPageSettings(slots);
  pages.loaded = true;
  const PageSettings& s = pages.settings;
  // The sum is made in 64 bits so that the largest lastLine doesn't overflow before the cut.
  pages.linesPerPage = std::clamp<int64_t>(int64_t{s.lastLine} + 1, 0, kMaxPageLines);

  TextReader reader{slots.textBytes(PGEFields::text), PGEFields::text.width};
  int32_t completedPages = 0;
  // With no lines per page ReadLine would never be called, and the loop would run on to lastPage
  // without using up any text.
  bool textEnded = pages.linesPerPage == 0;
  // A huge lastPage is harmless to the loop, because each page reads at least one line and the end
  // of the slot stops it.
  for (int32_t page = 0; page <= s.lastPage && !textEnded; ++page) {
    AddPage(pages);
    for (int32_t line = 0; line < pages.linesPerPage; ++line) {
      std::string characters;
      const bool endedWithReturn = ReadLine(reader, characters);
      const int entry = PageEntry(pages, line, page);
      // The part before the first @ is the line, the part up to a second @ the alternative, and
      // the rest is dropped: "ONE@TWO@X" gives "ONE" and "TWO".
      const size_t at = characters.find('@');
      pages.lineText[entry] = characters.substr(0, at);
      if (at != std::string::npos) {
        const size_t further = characters.find('@', at + 1);
        pages.altText[entry] = characters.substr(
            at + 1, further == std::string::npos ? std::string::npos : further - at - 1);
      }
      if (!pages.altText[entry].empty()) functionKeys = 1;
      // The line that meets the end of the text is stored but not marked shown, so of the simple
      // modes only the typewriter can bring it up.
      if (!endedWithReturn) {
        textEnded = true;
        break;
      }
      if (s.pageMode != kPageModeTypewriter) pages.shown[entry] = 1;
    }
    // A page cut short by the end of the text has table entries but isn't counted. Two full pages
    // and a partial third give parsedPages 3 and pageCount 1, so the third never comes up; if the
    // first page is itself partial, pageCount is 0 and it is the page displayed.
    if (!textEnded) ++completedPages;
  }
  pages.pageCount = completedPages > 0 ? completedPages - 1 : 0;
  pages.lineLength = LengthAt(pages, 0, 0);
}

void LoadTextPages(TextPages& pages, EffectContext& context) {
  ParsePages(pages, context.slots, context.switches.functionKeys);
}

void DrawPages(TextPages& pages, const FontTables& fonts, Renderer& renderer) {
  if (!pages.loaded) return;
  const PageSettings& s = pages.settings;
  const DrawTextOperation drawText = DrawTextOfSize(s.fontSize);
  const int cell = PageCellSize(s.fontSize);
  for (int32_t j = 0; j < pages.linesPerPage && drawText; ++j) {
    const int entry = PageEntry(pages, j, pages.page);
    if (entry < 0 || !pages.shown[entry]) continue;
    drawText(fonts, renderer, 0, s.left, LineY(s, j, cell), pages.lineText[entry],
             Alignment(s.alignment));
  }
  if (s.pageMode == kPageModeTypewriter && pages.holdCount < 1) {
    TypeOneCharacter(pages, drawText, fonts, renderer, cell);
  }
  // Mode 0 reloads the hold as soon as it has run out: a hold time of 50 keeps a page for 50
  // frames, and 0 keeps it for good. Modes 2 to 5 never load it here, so their page stands still.
  if (s.pageMode == 0 && pages.holdCount < 1) pages.holdCount = s.holdTime;
  if (pages.holdCount != 0) {
    // A negative hold time counts down for ever; it stops short of overflowing.
    if (pages.holdCount > std::numeric_limits<int32_t>::min()) --pages.holdCount;
    if (pages.holdCount < 1) NextPage(pages);
  }
}

void DrawTextPages(TextPages& pages, EffectContext& context) {
  if (pages.settings.pageMode > kLastSimplePageMode) return;
  DrawPages(pages, context.fx.fonts, context.renderer);
}

void PageKey(TextPages& pages, int k, bool trackSwitched) {
  if (!pages.loaded || pages.settings.pageMode > kLastSimplePageMode || k < 0) return;
  // Puts the current page's swapped lines back before the key acts, so after a track switch the
  // key starts from the original texts.
  if (trackSwitched) {
    for (int32_t j = 0; j < pages.linesPerPage; ++j) {
      const int entry = PageEntry(pages, j, pages.page);
      if (entry < 0 || !pages.swapped[entry]) continue;
      std::swap(pages.lineText[entry], pages.altText[entry]);
      pages.swapped[entry] = 0;
    }
  }
  for (int32_t j = 0; j + k < pages.linesPerPage; ++j) {
    const int first = PageEntry(pages, j, pages.page);
    if (first < 0 || pages.altText[first].empty()) continue;
    const int entry = PageEntry(pages, j + k, pages.page);
    std::swap(pages.lineText[entry], pages.altText[entry]);
    // Flips between 0 and 255, so a second press of the same key marks the line as original again.
    pages.swapped[entry] = static_cast<uint8_t>(~pages.swapped[entry]);
    return;
  }
}

void ResetPagePosition(TextPages& pages) {
  pages.page = 0;
  pages.line = 0;
  pages.holdCount = 0;
  pages.typedCount = 0;
  pages.lineLength = LengthAt(pages, 0, 0);
}

}  // namespace brontavel
