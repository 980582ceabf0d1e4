// Text pages: how the page text splits into pages and lines, what each page mode draws frame
// by frame, the function-key line swaps, and the pages inside a running player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/text/text_pages.h"
#include "core/slot_fields.h"
#include "effects/text_font_pictures.h"
#include "fxlib/fonts.h"
#include "loop/effect_table.h"
#include "loop/keys.h"
#include "loop/layers.h"
#include "platform/render.h"
#include "support/golden.h"
#include "support/headless_run.h"
#include "support/slot_image.h"

namespace brontavel {
namespace {

// Builds slot images that hold page settings and a text, lets ParsePages turn them into TextPages,
// and checks what comes out at three levels: the split lines, the frames DrawPages paints, and the
// lines after PageKey swaps. Most tests get their pages from Parse, which keeps them independent
// of the player; the test with HeadlessRun sends the same kind of image through the engine
// instead. DrawPages moves the page state on by a frame at each call, so the number and order of
// draw calls is part of what the tests check. Typing and hold times are therefore counted in
// frames, not in milliseconds.
constexpr size_t kTextPagesSwitch = 44;
// Must equal the cell size of the picture given to LoadFont16, because DrawnCharacters divides a
// pixel count by its square.
constexpr int kCell = 16;

struct PageSlot {
  int32_t pageMode = 0;
  // Highest line index of a page, from 0: 2 gives three lines a page, and -1 gives none.
  int32_t lastLine = 2;
  // Highest page index, also from 0. With one-line pages and a value of 1, the text A, B, C keeps
  // A and B and drops C.
  int32_t lastPage = 3;
  int32_t holdTime = 3;
  int32_t alignment = 0;
};

// Adds no end mark to the text: a case that needs one carries its own \x01. The left and top
// written here are the same for every slot, so tests that need another position change the parsed
// settings afterwards.
void WritePages(test::SlotImage& image, const PageSlot& slot, const std::string& text) {
  image.setInt32(SlotId::PGE, PGEFields::left.offset, 8)
      .setInt32(SlotId::PGE, PGEFields::top.offset, 4)
      .setInt32(SlotId::PGE, PGEFields::pageMode.offset, slot.pageMode)
      .setInt32(SlotId::PGE, PGEFields::alignment.offset, slot.alignment)
      .setInt32(SlotId::PGE, PGEFields::lastLine.offset, slot.lastLine)
      .setInt32(SlotId::PGE, PGEFields::holdTime.offset, slot.holdTime)
      .setInt32(SlotId::PGE, PGEFields::fontSize.offset, 1)
      .setInt32(SlotId::PGE, PGEFields::lastPage.offset, slot.lastPage)
      .setBytes(SlotId::PGE, PGEFields::text.offset, std::vector<uint8_t>(text.begin(), text.end()));
}

struct Parsed {
  TextPages pages;
  // Expected to stay 0 for texts without an @ and to become 1 once a line has an alternative text.
  int32_t functionKeys = 0;
};

Parsed Parse(const PageSlot& slot, const std::string& text) {
  test::SlotImage image;
  WritePages(image, slot, text);
  Parsed parsed;
  ParsePages(parsed.pages, image.slots(), parsed.functionKeys);
  return parsed;
}

// One text per line of every parsed page, a line that is not shown marked with a leading "-".
std::vector<std::string> Lines(const TextPages& pages) {
  std::vector<std::string> lines;
  // lineText, shown and altText are parallel, with pages laid end to end: line n of page p is at p
  // * linesPerPage + n. A bare "-" in an expected list is thus a hidden, empty line.
  for (size_t i = 0; i < pages.lineText.size(); ++i) {
    std::string line = pages.shown[i] ? "" : "-";
    line += pages.lineText[i];
    if (!pages.altText[i].empty()) line += "@" + pages.altText[i];
    lines.push_back(line);
  }
  return lines;
}

struct ParseCase {
  // Becomes the end of the test's name, so it must be unique in its suite and hold no spaces or
  // punctuation.
  const char* name;
  PageSlot slot;
  std::string text;
  std::vector<std::string> lines;
  // Index of the last page that counts, not a number of pages: two whole pages give 1, and a
  // single page gives 0 even when unfinished.
  int32_t pageCount;
  int32_t functionKeys;
};

class PageParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PageParsing, SplitsTheTextIntoPagesAndLines) {
  const ParseCase& c = GetParam();
  const Parsed parsed = Parse(c.slot, c.text);
  EXPECT_EQ(Lines(parsed.pages), c.lines);
  EXPECT_EQ(parsed.pages.pageCount, c.pageCount);
  EXPECT_EQ(parsed.functionKeys, c.functionKeys);
}

// Only a carriage return finishes a line, so "C\x01" leaves C stored but hidden. The byte after
// the return is skipped whatever it is, which is why a \x01 there does not end the text. Some
// literals are split in two because a hex escape takes in every hex digit that follows: "\x02C"
// would be the single byte 0x2C.
INSTANTIATE_TEST_SUITE_P(
    Texts, PageParsing,
    ::testing::Values(
        ParseCase{"ThreeLinesThenEnd", {}, "ONE\r\nTWO\r\nSIX\r\n\x01",
                  {"ONE", "TWO", "SIX", "-", "-", "-"}, 0, 0},
        ParseCase{"TwoWholePages", {.lastLine = 1}, "A\r\nB\r\nC\r\nD\r\n\x01",
                  {"A", "B", "C", "D", "-", "-"}, 1, 0},
        ParseCase{"AnUnfinishedPageIsNotCounted", {.lastLine = 1}, "A\r\nB\r\nC\x01",
                  {"A", "B", "-C", "-"}, 0, 0},
        ParseCase{"TheFirstPageIsThereEvenUnfinished", {}, "A\r\nB\x01",
                  {"A", "-B", "-"}, 0, 0},
        ParseCase{"AlternativesAfterTheFirstAt", {.lastLine = 1},
                  "PLAY@*PLAY*@dropped\r\nNO ALT@\r\n\x01", {"PLAY@*PLAY*", "NO ALT", "-", "-"},
                  0, 1},
        ParseCase{"ControlBytesAreIgnored", {.lastLine = 0}, "A\tB\x02" "C\x7F\r\n\x01",
                  {"AB" "C\x7F", "-"}, 0, 0},
        ParseCase{"TheByteAfterACarriageReturnIsSkipped", {.lastLine = 1},
                  "AB\rXCD\r\x01" "E\r\n\x01", {"AB", "CD", "E", "-"}, 0, 0},
        ParseCase{"NothingPastTheLastPage", {.lastLine = 0, .lastPage = 1},
                  "A\r\nB\r\nC\r\n", {"A", "B"}, 1, 0},
        ParseCase{"TypewriterLinesStartHidden", {.pageMode = 1, .lastLine = 1},
                  "A\r\nB@C\r\n\x01", {"-A", "-B@C", "-", "-"}, 0, 1},
        ParseCase{"NoLinesAtAll", {.lastLine = -1}, "A\r\n\x01", {}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageParsing, ATextWithoutEndIsReadToTheEndOfItsSlotOnly) {
  test::SlotImage image;
  const size_t textBytes = payloadCapacity(SlotId::PGE) - PGEFields::text.offset;
  WritePages(image, {.lastLine = 1}, std::string(textBytes, 'X'));
  // If parsing ran on into this slot, the Q would join the line and the 13 would finish it, so
  // both the text and the shown flag below would differ.
  image.setBytes(SlotId::ZIN, 0, {'Q', 13, 10, 1});  // the slot after it
  Parsed parsed;
  ParsePages(parsed.pages, image.slots(), parsed.functionKeys);
  EXPECT_EQ(parsed.pages.lineText[0], std::string(10240, 'X'));
  EXPECT_EQ(parsed.pages.lineText[1], "");
  EXPECT_EQ(parsed.pages.shown[0], 0);
  EXPECT_EQ(parsed.pages.lineLength, 10240);
}

// The pages drawn with a font whose cells are boxes of colour, so a frame tells which
// characters are on screen.
struct PageFrames : ::testing::Test {
  Renderer renderer{640, 200};
  FontTables fonts;
  ObjectNumberAllocator numbers;
  Parsed parsed;

  // ASSERT_TRUE needs a function that returns void, and its failure leaves only Load, not the
  // calling test.
  void Load(const PageSlot& slot, const std::string& text) {
    const std::vector<uint8_t> picture = test::ColourCellFontPicture(kCell);
    ASSERT_TRUE(LoadFont16(fonts, renderer, numbers, 0, picture.data(), picture.size()));
    parsed = Parse(slot, text);
  }

  // The characters on screen after one more frame.
  int DrawnCharacters() {
    // Without the clear, characters of the previous page or frame would be counted again.
    renderer.clear(0);
    DrawPages(parsed.pages, fonts, renderer);
    int pixels = 0;
    const Surface& frame = renderer.backBuffer();
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) pixels += frame.row(y)[x] != 0;
    // Each visible character fills its whole cell with a colour other than black, so the division
    // gives their number: three characters are 768 pixels, and 768 / 256 is 3. Spaces are black
    // and do not count, and characters that overlap or leave the frame would make the count too
    // low.
    return pixels / (kCell * kCell);
  }

  std::vector<int> CharactersPerFrame(int frames) {
    std::vector<int> counts;
    for (int i = 0; i < frames; ++i) counts.push_back(DrawnCharacters());
    return counts;
  }
};

// Page 0 has AB and C, 3 characters, and page 1 has DEFG and H, 5. Each stays for 3 frames, so
// frame 13 opens page 0 for the third time.
TEST_F(PageFrames, WholePagesAreHeldThenTheNextOneComes) {
  Load({.lastLine = 1, .holdTime = 3}, "AB\r\nC\r\nDEFG\r\nH\r\n\x01");
  EXPECT_EQ(CharactersPerFrame(13), (std::vector<int>{3, 3, 3, 5, 5, 5, 3, 3, 3, 5, 5, 5, 3}));
}

TEST_F(PageFrames, OnePageIsReheldEveryHoldTime) {
  Load({.holdTime = 2}, "ONE\r\nTWO\r\nSIX\r\n\x01");
  EXPECT_EQ(CharactersPerFrame(6), (std::vector<int>{9, 9, 9, 9, 9, 9}));
  EXPECT_EQ(parsed.pages.page, 0);
  // Six frames are three full holds of 2, so the countdown has just run out again.
  EXPECT_EQ(parsed.pages.holdCount, 0);
}

TEST_F(PageFrames, TheTypewriterTypesACharacterAFrameAndHoldsThePage) {
  Load({.pageMode = 1, .lastLine = 1, .holdTime = 3}, "AB\r\nCDE\r\nF\r\nGH\r\n\x01");
  // Page 0: an empty first frame, then one more character a frame; held 3 frames; then
  // page 1 the same way with the length of its own lines; then page 0 again.
  EXPECT_EQ(CharactersPerFrame(15),
            (std::vector<int>{0, 1, 2, 3, 4, 5, 5, 5, 0, 1, 2, 3, 3, 3, 0}));
}

// The empty line still takes a frame: AB alone with a hold of 2 would last four frames (0, 1, 2,
// 2), while here the page lasts five before it starts again.
TEST_F(PageFrames, AnEmptyLastLineIsTypedWithoutAnyChange) {
  Load({.pageMode = 1, .lastLine = 1, .holdTime = 2}, "AB\r\n\r\n\x01");
  EXPECT_EQ(CharactersPerFrame(7), (std::vector<int>{0, 1, 2, 2, 2, 0, 1}));
  EXPECT_EQ(parsed.pages.shown[1], 0);
}

// A hold of 1 would bring up the three characters of page 1 on the second frame if this mode
// turned pages.
TEST_F(PageFrames, StillModesKeepTheFirstPage) {
  Load({.pageMode = 3, .lastLine = 0, .holdTime = 1}, "AB\r\nCDE\r\n\x01");
  EXPECT_EQ(CharactersPerFrame(4), (std::vector<int>{2, 2, 2, 2}));
}

TEST_F(PageFrames, TheStartOverGoesBackToTheFirstPageUntyped) {
  Load({.pageMode = 1, .lastLine = 0, .holdTime = 2}, "ABC\r\nD\r\n\x01");
  // Page 0 takes five frames (0, 1, 2, 3, 3), so the sixth is the empty first frame of page 1.
  CharactersPerFrame(6);  // page 0 typed and held, page 1 begun
  ASSERT_EQ(parsed.pages.page, 1);
  ResetPagePosition(parsed.pages);
  EXPECT_EQ(CharactersPerFrame(5), (std::vector<int>{0, 1, 2, 3, 3}));
}

TEST_F(PageFrames, SettingsAtTheEdgesOfTheirRangeDrawSafely) {
  // The lowest int is written as a subtraction because 2147483648 does not fit in an int.
  const std::vector<PageSlot> slots = {
      {.pageMode = 1, .lastLine = 2147483647, .lastPage = 2147483647, .holdTime = -2147483647 - 1},
      {.pageMode = 0, .lastLine = -2147483647 - 1, .lastPage = -5, .holdTime = 2147483647},
      {.pageMode = 0, .lastLine = 3, .lastPage = -1, .holdTime = -1, .alignment = -7}};
  for (const PageSlot& slot : slots) {
    Load(slot, "A@B\r\nCD\r\n\r\nE\x01");
    // Set after parsing, since WritePages stores fixed values for both.
    parsed.pages.settings.top = 2147483647;
    parsed.pages.settings.left = -2147483647 - 1;
    for (int frame = 0; frame < 40; ++frame) {
      DrawnCharacters();
      // Runs through keys 0 to 9 and reports a track switch on every third frame, so swaps and
      // restores mix with the page turns. The drawn count is ignored; what matters is that page
      // stays within 0 and pageCount, both included.
      PageKey(parsed.pages, frame % 10, frame % 3 == 0);
    }
    EXPECT_GE(parsed.pages.page, 0);
    EXPECT_LE(parsed.pages.page, parsed.pages.pageCount);
  }
}

// Function keys: what the lines of page 0 show after each key.
struct KeyStep {
  int k;
  bool trackSwitched;
  std::vector<std::string> shows;
};

struct KeyCase {
  const char* name;
  std::string text;
  std::vector<KeyStep> steps;
};

class PageKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PageKeys, SwapTheLineCountedFromTheFirstAlternative) {
  const KeyCase& c = GetParam();
  Parsed parsed = Parse({.lastLine = 4}, c.text);
  for (const KeyStep& step : c.steps) {
    // Steps act on the same pages one after another, so each expected list includes the swaps left
    // by earlier keys.
    PageKey(parsed.pages, step.k, step.trackSwitched);
    std::vector<std::string> shows(parsed.pages.lineText.begin(),
                                   parsed.pages.lineText.begin() + parsed.pages.linesPerPage);
    EXPECT_EQ(shows, step.shows) << "after key " << step.k;
  }
}

// Key k swaps the line k places after the first one with an alternative. With B at index 1 as that
// line, key 2 reaches D at index 3, whose alternative is empty, so D goes blank. With a track
// switch, swapped lines are put back before the new swap, so pressing the same key twice leaves C2
// in place instead of returning to C.
INSTANTIATE_TEST_SUITE_P(
    Keys, PageKeys,
    ::testing::Values(
        KeyCase{"F1SwapsAndSwapsBack", "PLAY@*PLAY*\r\nB\r\nC\r\nD\r\nE\r\n",
                {{0, false, {"*PLAY*", "B", "C", "D", "E"}},
                 {0, false, {"PLAY", "B", "C", "D", "E"}}}},
        KeyCase{"KeysCountFromTheFirstLineWithAnAlternative",
                "A\r\nB@B2\r\nC@C2\r\nD\r\nE\r\n",
                {{0, false, {"A", "B2", "C", "D", "E"}},
                 {1, false, {"A", "B2", "C2", "D", "E"}},
                 {2, false, {"A", "B2", "C2", "", "E"}}}},
        KeyCase{"ATrackSwitchRestoresSwappedLinesFirst",
                "A\r\nB@B2\r\nC@C2\r\nD\r\nE\r\n",
                {{0, false, {"A", "B2", "C", "D", "E"}},
                 {1, true, {"A", "B", "C2", "D", "E"}},
                 {1, true, {"A", "B", "C2", "D", "E"}}}},
        KeyCase{"AKeyPastTheLastLineDoesNothing", "A\r\nB\r\nC\r\nD@D2\r\nE\r\n",
                {{2, false, {"A", "B", "C", "D", "E"}},
                 {1, false, {"A", "B", "C", "D", ""}}}},
        KeyCase{"NoAlternativesNoSwaps", "A\r\nB\r\nC\r\nD\r\nE\r\n",
                {{0, true, {"A", "B", "C", "D", "E"}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// In mode 0 the same text and key would show *PLAY*, as the F1 case expects.
TEST(PageKeys, AnimatedModesIgnoreTheKeys) {
  Parsed parsed = Parse({.pageMode = 6, .lastLine = 0}, "PLAY@*PLAY*\r\n\x01");
  PageKey(parsed.pages, 0, false);
  EXPECT_EQ(parsed.pages.lineText[0], "PLAY");
}

TEST(PagesInThePlayer, FunctionKeysReachTheLinesAndTheStartOverResetsThePage) {
  test::SlotImage image = test::MinimalDemo();
  image.setInt32(SlotId::DAT, kTextPagesSwitch, 1)
      .setInt32(SlotId::RGI, 0, 2)  // starts over after step 2
      .setInt32(SlotId::RGI, 4, 4)  // steps of 100 ms
      .setInt32(SlotId::RGI, 16, LayerType::TextPages)
      .setInt32(SlotId::RGI, 20, 1)
      .setBytes(SlotId::F16, 0, test::ColourCellFontPicture(kCell));
  WritePages(image, {.lastLine = 0, .holdTime = 4}, "PLAY@*PLAY*\r\nTWO\r\n\x01");
  test::HeadlessRun run;
  run.frames = 50;
  run.settings.keys = {{1, kFirstFunctionKey, 1}};
  struct Seen {
    std::string line0;
    int32_t step, page, holdCount;
  };
  std::vector<Seen> seen;
  run.onFrame = [&](const Surface&, int, Engine& engine) {
    const TextPages& pages = EffectState<TextPages>(engine);
    // Copies the values, because the engine goes on changing the pages after this callback.
    seen.push_back({pages.lineText[0], engine.schedule.stepCounter, pages.page, pages.holdCount});
  };
  test::RunHeadless(image, run);
  ASSERT_EQ(seen.size(), 50u);
  EXPECT_EQ(seen[0].line0, "PLAY");
  EXPECT_EQ(seen[2].line0, "*PLAY*");
  // Pages of 4 frames run on until the schedule starts over; that frame begins page 0 anew.
  size_t startOver = 1;
  while (startOver < seen.size() && seen[startOver].step >= seen[startOver - 1].step) ++startOver;
  ASSERT_LT(startOver, seen.size());
  // Two pages of 4 frames repeat every 8 frames. On a multiple of 8 page 0 would begin by itself,
  // and the checks below would pass without any reset.
  ASSERT_NE(startOver % 8, 0u) << "the start-over must fall where the pages would not restart";
  EXPECT_EQ(seen[startOver].page, 0);
  // One frame of the 4-frame hold has been used, which shows that the hold began on this very
  // frame.
  EXPECT_EQ(seen[startOver].holdCount, 3);
}

TEST(PageGoldenFrames, TypewriterMidLine) {
  Renderer renderer(320, 96);
  FontTables fonts;
  ObjectNumberAllocator numbers;
  const std::vector<uint8_t> picture = test::TextFontPicture(kCell);
  ASSERT_TRUE(LoadFont16(fonts, renderer, numbers, 0, picture.data(), picture.size()));
  Parsed parsed = Parse({.pageMode = 1, .lastLine = 2, .alignment = 1},
                        "TYPED LINE\r\nHALF TYPED\r\nNOT YET\r\n\x01");
  parsed.pages.settings.left = 160;
  parsed.pages.settings.top = 24;
  // The first 11 frames are the empty one and the ten characters of TYPED LINE; the next 6 type
  // "HALF T", and NOT YET remains hidden. Only the last frame is compared, but all of them must be
  // drawn to get there.
  for (int frame = 0; frame < 11 + 6; ++frame) {
    renderer.clear(0x102040);
    DrawPages(parsed.pages, fonts, renderer);
  }
  ExpectMatchesGolden(renderer.backBuffer(), "pages-typewriter");
}

}  // namespace
}  // namespace brontavel
