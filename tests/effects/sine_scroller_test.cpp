// The sine scrollers: the strip arithmetic of the library records, the wave, and the two
// scrollers through the whole player (build, layers, schedule end and start-over, colour
// pre-pass), with golden frames of the plain and the colour variant.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "display/screen.h"
#include "core/slot_fields.h"
#include "effects/text/sine_scrollers.h"
#include "effects/text_font_pictures.h"
#include "fxlib/sine_scroller.h"
#include "loop/effect_table.h"
#include "loop/engine.h"
#include "loop/layers.h"
#include "platform/picture.h"
#include "support/golden.h"
#include "support/headless_run.h"
#include "support/slot_image.h"

namespace brontavel {
namespace {

constexpr uint32_t kClear = 0x203040;

// ---- The library records, on a renderer of their own ----

struct Library {
  // Sets up one font of the requested cell size under number 0, from a picture with coloured
  // cells; CellColour then tells the tests which letter a pixel belongs to. No engine or slot
  // image takes part.
  explicit Library(int cellSize, int width = 640) : renderer(width, 480), cell(cellSize) {
    const std::vector<uint8_t> picture = test::ColourCellFontPicture(cellSize);
    if (cellSize == 16)
      LoadFont16(fonts, renderer, numbers, 0, picture.data(), picture.size());
    else
      LoadFont32(fonts, renderer, numbers, 0, picture.data(), picture.size());
  }
  // The text is stored as number 2 before scroller 0 is created with it, and the speed is set
  // afterwards. The returned reference points into the tables, so it is valid only while this
  // Library lives.
  SineScrollerRecord& create(const std::string& text, int speed, int top = 100) {
    SetScrollText(tables, 2, text);
    CreateSineScroller(tables, renderer, numbers, cell, 0, 2, 0, top, 0,
                       renderer.backBuffer().width);
    SetSineSpeed(tables, cell, 0, speed);
    return *FindSineScroller(tables, cell, 0);
  }
  void frame() { DrawSineScroller(tables, fonts, renderer, cell, 0); }
  uint32_t pixel(int x, int y) { return renderer.backBuffer().row(y)[x]; }

  Renderer renderer;
  int cell;
  FontTables fonts;
  SineScrollerTables tables;
  ObjectNumberAllocator numbers;
};

TEST(SineStrip, TextMovesThroughTheStripAndStartsAgainFromTheRightEdge) {
  struct Case {
    const char* name;
    int cell, width, speed;
    const char* text;
    int frames;
    int stripWidth, stripX, charIndex;
  };
  // The strip is two cells wider than the screen: 640 + 2 * 16 = 672 and 640 + 2 * 32 = 704. A
  // scroller starts with stripX at the screen's width and loses speed pixels per frame. Once
  // stripX is less than minus one cell, a cell is added and charIndex goes up. At speed 40, frame
  // 17 brings 0 to -40, and two additions of 16 give -8 with charIndex 3.
  const Case cases[] = {
      {"16-pixel strip before the first frame", 16, 640, 3, "ABC", 0, 672, 640, 1},
      {"speed 3 for ten frames", 16, 640, 3, "ABC", 10, 672, 610, 1},
      {"a character hands over after a whole cell", 16, 640, 16, "A", 42, 672, -16, 2},
      {"past the text's end it restarts at stripX 656", 16, 640, 16, "A", 43, 672, 656, 1},
      {"32-pixel strip restarts at 672", 32, 640, 32, "A", 23, 704, 672, 1},
      {"a narrower screen", 16, 320, 8, "AB", 43, 352, -8, 2},
      {"faster than a cell hands over two characters at once", 16, 640, 40,
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 17, 672, -8, 3},
      {"speed 0 stands still", 16, 640, 0, "AB", 5, 672, 640, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Library library(c.cell, c.width);
    SineScrollerRecord& record = library.create(c.text, c.speed);
    // textLength counts one more than the given text, for the space that follows it. A charIndex
    // past textLength restarts the text: "A" counts 2, so after frame 43 index 3 is one too many
    // and stripX returns to 640 + 16 = 656.
    EXPECT_EQ(record.textLength, static_cast<int>(std::string(c.text).size()) + 1);
    for (int i = 0; i < c.frames; ++i) library.frame();
    EXPECT_EQ(record.stripWidth, c.stripWidth);
    EXPECT_EQ(record.stripX, c.stripX);
    EXPECT_EQ(record.charIndex, c.charIndex);
  }
}

TEST(SineStrip, AtMost44CharactersReachIntoTheStripAndItNeverStartsLeftOfOneCell) {
  // Speeds that divide the 16-pixel cell are also held to reaching both limits; 5, 23 and 100 are
  // only kept within them.
  for (int speed : {1, 5, 16, 23, 100}) {
    SCOPED_TRACE(speed);
    Library library(16);
    SineScrollerRecord& record = library.create(std::string(200, 'A'), speed);
    int most = 0, leftmost = record.stripX;
    // At speed 1 stripX needs 656 frames to go from 640 to -16, so 1000 frames reach the limit.
    // The count is taken before the draw, which advances the record, and stripX after it.
    for (int i = 0; i < 1000; ++i) {
      most = std::max(most, SineStripCharacterCount(record, 16));
      library.frame();
      leftmost = std::min(leftmost, record.stripX);
    }
    EXPECT_LE(most, 44);
    EXPECT_GE(leftmost, -16);
    if (16 % speed == 0) {
      EXPECT_EQ(most, 44);
      EXPECT_EQ(leftmost, -16);
    }
  }
}

TEST(SineStrip, FlatLineShowsTheTextAndItsSpaceBlanksTheStripBehindIt) {
  Library library(16);
  library.create("ABC", 16, 100);
  SetSineWave(library.tables, 16, 0, 1, 1.0f, 0, -2.0f);  // amplitude 0: no wave
  ASSERT_EQ(FindSineScroller(library.tables, 16, 0)->waveOn, 0);
  // After 39 frames stripX is 640 - 39 * 16 = 16, so the next draw puts A at columns 16 to 31, B
  // at 32 to 47, C at 48 to 63 and the space behind them.
  for (int i = 0; i < 39; ++i) library.frame();
  library.renderer.clear(kClear);
  library.frame();  // drawn at stripX 16
  EXPECT_EQ(library.pixel(5, 108), kClear);  // strip never written there: black, left out
  EXPECT_EQ(library.pixel(20, 108), test::CellColour('A'));
  EXPECT_EQ(library.pixel(36, 108), test::CellColour('B'));
  EXPECT_EQ(library.pixel(52, 100), test::CellColour('C'));
  EXPECT_EQ(library.pixel(52, 115), test::CellColour('C'));
  EXPECT_EQ(library.pixel(52, 99), kClear);
  EXPECT_EQ(library.pixel(52, 116), kClear);
  EXPECT_EQ(library.pixel(70, 108), kClear);
  // Clearing the back buffer leaves the strip's own surface as it was. The old "C" is still at
  // columns 48 to 63 of it, and would show again if the space were not written there.
  library.renderer.clear(kClear);
  library.frame();  // at stripX 0: the space now covers where "C" was
  EXPECT_EQ(library.pixel(36, 108), test::CellColour('C'));
  EXPECT_EQ(library.pixel(52, 108), kClear);
}

TEST(SineWave, EachColumnRidesAtItsPhaseAndShowsTheStripOneColumnToItsRight) {
  Library library(16);
  library.create(std::string(60, 'A'), 16, 100);
  // A wave speed of 0 keeps the phase at 0, so column x rides at angle x and the tops can be
  // listed as constants.
  SetSineWave(library.tables, 16, 0, 1, 1.0f, 20, 0.0f);
  // Forty frames bring stripX to 0, and 60 letters of 16 pixels are 960 pixels, more than the 672
  // of the strip, so no gap reaches the sampled columns.
  for (int i = 0; i < 40; ++i) library.frame();
  library.renderer.clear(kClear);
  library.frame();  // the strip is full of letters from x = 0
  struct Column {
    int x;
    int top;  // rnd(100 + sin(x * pi / 360) * 20)
  };
  // One full wave takes 720 columns: column 60 is at 30 degrees, where 20 * 0.5 gives top 110. The
  // four pixels checked for each column pin the 16 rows of the letter.
  for (const Column& c : {Column{0, 100}, Column{180, 120}, Column{360, 100}, Column{540, 80},
                          Column{60, 110}, Column{639, 87}}) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(library.pixel(c.x, c.top - 1), kClear);
    EXPECT_EQ(library.pixel(c.x, c.top), test::CellColour('A'));
    EXPECT_EQ(library.pixel(c.x, c.top + 15), test::CellColour('A'));
    EXPECT_EQ(library.pixel(c.x, c.top + 16), kClear);
  }
}

TEST(SineWave, AmplitudeOrPhaseStepZeroLeavesTheWaveOff) {
  struct Case {
    float phaseStep;
    int amplitude;
    int waveOn;
  };
  for (const Case& c : {Case{1.0f, 10, 1}, Case{0.0f, 10, 0}, Case{1.0f, 0, 0}, Case{2.0f, -5, 1}}) {
    // SetSineWave fills the record of a scroller that has not been created, so neither renderer
    // nor font is needed.
    SineScrollerTables tables;
    SetSineWave(tables, 32, 0, 1, c.phaseStep, c.amplitude, 2.0f);
    EXPECT_EQ(tables.cell32[0].waveOn, c.waveOn) << c.phaseStep << " " << c.amplitude;
  }
}

// ---- The two scrollers through the player ----

namespace Field {
// Offsets within one scroller's block of the SIN slot. The text takes the 5100 bytes from offset
// 20 on, which makes the block 5120 bytes, the value of kBlock.
constexpr size_t amplitude = 0, waveSpeed = 4, y = 8, scrollSpeed = 12, colourSpeed = 16,
                 text = 20;
}
constexpr size_t kScroller1Switch = 4, kScroller2Switch = 8;
constexpr size_t kBlock = 5120;

// y = -1 asks for the centre of the screen and colourSpeed = 0 for the plain variant.
// ExtremeSettingsRunSafely fills the fields by position, so their order matters.
struct ScrollerSetting {
  int amplitude = 20, waveSpeed = 2, y = -1, scrollSpeed = 2, colourSpeed = 0;
  std::string text = "Hello sine wave";
};

// Both fonts, the gradient, and a schedule showing the scrollers' layers from the start.
test::SlotImage SineDemo(const ScrollerSetting& first, const ScrollerSetting& second,
                         bool firstOn = true, bool secondOn = true) {
  test::SlotImage image = test::MinimalDemo();
  image.setColour(SlotId::SCR, SCRFields::clearColour.offset, 0x40, 0x30, 0x20);
  image.setInt32(SlotId::DAT, kScroller1Switch, firstOn ? 1 : 0);
  image.setInt32(SlotId::DAT, kScroller2Switch, secondOn ? 1 : 0);
  image.setBytes(SlotId::F16, 0, test::TextFontPicture(16), true);
  image.setBytes(SlotId::F32, 0, test::TextFontPicture(32), true);
  Surface gradient(64, 1);
  // The steps of 8 end at 31 * 8 = 248, so neither ramp carries over into the next channel.
  for (int x = 0; x < 64; ++x)
    gradient.row(0)[x] = x < 32 ? 0xFF0000u + uint32_t(x * 8) * 0x100u : 0x00FF00u + uint32_t((x - 32) * 8);
  image.setBytes(SlotId::FXT, 0, EncodeBmp(gradient));
  const ScrollerSetting* settings[2] = {&first, &second};
  for (int k = 0; k < 2; ++k) {
    const size_t block = k * kBlock;
    image.setInt32(SlotId::SIN, block + Field::amplitude, settings[k]->amplitude)
        .setInt32(SlotId::SIN, block + Field::waveSpeed, settings[k]->waveSpeed)
        .setInt32(SlotId::SIN, block + Field::y, settings[k]->y)
        .setInt32(SlotId::SIN, block + Field::scrollSpeed, settings[k]->scrollSpeed)
        .setInt32(SlotId::SIN, block + Field::colourSpeed, settings[k]->colourSpeed)
        .setText(SlotId::SIN, block + Field::text, settings[k]->text, 5100);
  }
  for (int type : {LayerType::SineScroller1, LayerType::SineScroller2}) {
    image.setInt32(SlotId::RGI, 16 + 16 * type, type).setInt32(SlotId::RGI, 20 + 16 * type, 1);
  }
  image.setInt32(SlotId::RGI, 4, 40);  // one step per second: nothing changes in these runs
  return image;
}

const SineScrollerRecord& Record(Engine& engine, int scroller) {
  return scroller == 0 ? engine.fx.sineScrollers.cell16[0] : engine.fx.sineScrollers.cell32[0];
}

TEST(SineScrollers, RestPositionOfBothScrollers) {
  struct Case {
    const char* name;
    int scroller;
    int y, amplitude, colourSpeed;
    int recordTop;
    int bandY, bandHeight;  // colour variant only
  };
  // Centring gives (480 - 16) / 2 = 232 and (480 - 32) / 2 = 224. In colour the letters are drawn
  // into a band of the cell height plus twice the size of the amplitude, 16 + 20 = 36 rows, which
  // starts at 232 - 10 = 222; the record's top is then counted within the band and becomes 10.
  const Case cases[] = {
      {"first centred", 0, -1, 10, 0, 232, 0, 0},
      {"second centred", 1, -1, 10, 0, 224, 0, 0},
      {"first at a set line", 0, 100, 10, 0, 100, 0, 0},
      {"first in colour: the band holds the swing", 0, -1, 10, 3, 10, 222, 36},
      {"second in colour", 1, -1, 10, 3, 10, 214, 52},
      {"a negative amplitude swings inside the same band", 0, -1, -10, 3, 10, 222, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollerSetting setting;
    setting.y = c.y;
    setting.amplitude = c.amplitude;
    setting.colourSpeed = c.colourSpeed;
    test::SlotImage image = SineDemo(setting, setting);
    test::HeadlessRun run;
    run.frames = 1;
    run.onFrame = [&](const Surface&, int, Engine& engine) {
      EXPECT_EQ(Record(engine, c.scroller).top, c.recordTop);
      EXPECT_EQ(Record(engine, c.scroller).left, 0);
      if (c.colourSpeed == 0) return;
      const SineColourBand& band = EffectState<SineScrollers>(engine).bands[c.scroller];
      EXPECT_EQ(band.screenY, c.bandY);
      EXPECT_EQ(band.bandHeight, c.bandHeight);
      EXPECT_EQ(engine.renderer->spriteHeight(band.composite), c.bandHeight);
      EXPECT_EQ(EffectState<SineScrollers>(engine).settings[c.scroller].y, c.y);  // the setting stays
    };
    test::RunHeadless(image, run);
  }
}

TEST(SineScrollers, SameWaveSpeedTravelsInOppositeDirections) {
  ScrollerSetting setting;
  setting.waveSpeed = 2;
  test::SlotImage image = SineDemo(setting, setting);
  test::HeadlessRun run;
  run.frames = 4;
  run.onFrame = [&](const Surface&, int frame, Engine& engine) {
    // The frame callback runs after the draw, so frame 0 has already moved the phase once. The
    // first scroller uses the wave speed negated.
    EXPECT_FLOAT_EQ(Record(engine, 0).phase, -2.0f * (frame + 1)) << frame;
    EXPECT_FLOAT_EQ(Record(engine, 1).phase, 2.0f * (frame + 1)) << frame;
  };
  test::RunHeadless(image, run);
}

TEST(SineScrollers, ScrollSpeedIsUsedByItsSize) {
  struct Case {
    int scrollSpeed, recordSpeed, stripXAfterTwoFrames;
  };
  // The sign is dropped, so -3 also moves left: 640 - 2 * 3 = 634. INT_MIN has no positive
  // counterpart in int and becomes INT_MAX, which jumps past the text's end in each frame and
  // restarts at 656.
  for (const Case& c : {Case{3, 3, 634}, Case{-3, 3, 634}, Case{0, 0, 640},
                        Case{INT_MIN, INT_MAX, 656}}) {
    SCOPED_TRACE(c.scrollSpeed);
    ScrollerSetting setting;
    setting.scrollSpeed = c.scrollSpeed;
    test::SlotImage image = SineDemo(setting, setting, true, false);
    test::HeadlessRun run;
    run.frames = 2;
    run.onFrame = [&](const Surface&, int frame, Engine& engine) {
      EXPECT_EQ(Record(engine, 0).speed, c.recordSpeed);
      if (frame == 1) {
        EXPECT_EQ(Record(engine, 0).stripX, c.stripXAfterTwoFrames);
      }
    };
    test::RunHeadless(image, run);
  }
}

TEST(SineScrollers, SpeedFromTheScrollTextIsKeptAsTheSetting) {
  ScrollerSetting setting;
  test::SlotImage image = SineDemo(setting, setting);
  test::HeadlessRun run;
  run.frames = 2;
  run.onFrame = [&](const Surface&, int frame, Engine& engine) {
    if (frame != 0) return;
    // The setting keeps the sign given while the record takes the size, and the other scroller
    // keeps its speed of 2.
    SetSineScrollSpeed(engine, 1, -5);
    EXPECT_EQ(EffectState<SineScrollers>(engine).settings[1].scrollSpeed, -5);
    EXPECT_EQ(Record(engine, 1).speed, 5);
    EXPECT_EQ(Record(engine, 0).speed, 2);
  };
  test::RunHeadless(image, run);
}

TEST(SineScrollers, SwitchedOffScrollerIsNotBuiltAndItsLayerDrawsNothing) {
  ScrollerSetting setting;
  test::SlotImage image = SineDemo(setting, setting, false, false);
  test::HeadlessRun run;
  run.frames = 2;
  // Both layers are still on in the schedule, so the plain clear colour in each frame comes from
  // the switches in the DAT slot alone.
  const test::HeadlessResult result = test::RunHeadless(image, run, true);
  for (const Surface& frame : result.frames)
    for (uint32_t pixel : frame.pixels) ASSERT_EQ(pixel, 0x403020u);
}

// An entry shown from step 2 to step 4 of a schedule of 6 steps, one step per frame.
TEST(SineScrollers, ScheduleEndFreesTheScrollerAndTheStartOverBuildsItAgain) {
  for (int scroller : {0, 1}) {
    SCOPED_TRACE(scroller);
    ScrollerSetting setting;
    test::SlotImage image = SineDemo(setting, setting);
    const int type = scroller == 0 ? LayerType::SineScroller1 : LayerType::SineScroller2;
    const int other = scroller == 0 ? LayerType::SineScroller2 : LayerType::SineScroller1;
    image.setInt32(SlotId::RGI, 0, 6).setInt32(SlotId::RGI, 4, 0);
    image.setInt32(SlotId::RGI, 20 + 16 * other, 0);
    image.setInt32(SlotId::RGI, 24 + 16 * type, 2).setInt32(SlotId::RGI, 28 + 16 * type, 4);
    const int textLength = static_cast<int>(setting.text.size()) + 1;
    std::vector<int> strips, stripXs, lengths;
    test::HeadlessRun run;
    run.frames = 9;
    run.onFrame = [&](const Surface&, int, Engine& engine) {
      strips.push_back(Record(engine, scroller).strip);
      stripXs.push_back(Record(engine, scroller).stripX);
      lengths.push_back(Record(engine, scroller).textLength);
    };
    test::RunHeadless(image, run);
    // Frames 2 and 3 draw it; frame 4 frees it; frame 7 starts over and builds it anew.
    EXPECT_NE(strips[0], kNoObjectNumber);
    EXPECT_EQ(stripXs[0], 640);
    // Two draws at speed 2 take stripX from 640 to 636. The vectors count from 0, so index 2 is
    // the third frame.
    EXPECT_EQ(stripXs[2], 636);
    EXPECT_EQ(strips[3], kNoObjectNumber);
    EXPECT_EQ(strips[5], kNoObjectNumber);
    EXPECT_NE(strips[6], kNoObjectNumber);
    EXPECT_EQ(stripXs[6], 640);
    EXPECT_EQ(lengths[6], textLength);  // the text is kept for the new round
    EXPECT_EQ(stripXs[8], 638);         // visible again from step 2
  }
}

TEST(SineScrollers, GradientMovesByTheColourSpeedAndStaysWithinTheScreen) {
  struct Case {
    int colourSpeed;
    int offsets[3];
  };
  // The two directions wrap differently: 600 + 300 passes 640 and goes to 0, dropping the excess,
  // while a negative result has 640 added until it is in range, so -1500 + 3 * 640 = 420 and 420 -
  // 1500 + 2 * 640 = 200.
  for (const Case& c : {Case{300, {300, 600, 0}}, Case{-300, {340, 40, 380}}, Case{640, {0, 0, 0}},
                        Case{-1500, {420, 200, 620}}}) {
    SCOPED_TRACE(c.colourSpeed);
    ScrollerSetting setting;
    setting.colourSpeed = c.colourSpeed;
    test::SlotImage image = SineDemo(setting, setting, true, false);
    test::HeadlessRun run;
    run.frames = 3;
    run.onFrame = [&](const Surface&, int frame, Engine& engine) {
      EXPECT_EQ(EffectState<SineScrollers>(engine).bands[0].gradientOffset, c.offsets[frame]) << frame;
    };
    test::RunHeadless(image, run);
  }
}

TEST(SineScrollers, ExtremeSettingsRunSafely) {
  struct Case {
    const char* name;
    int amplitude, waveSpeed, y, scrollSpeed, colourSpeed;
  };
  const Case cases[] = {
      {"largest values", INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {"smallest values", INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
      {"a band taller than the screen", 400, 7, -1, 5, 11},
      {"a line far below the screen", 30, 2, 100000, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollerSetting setting{c.amplitude, c.waveSpeed, c.y, c.scrollSpeed, c.colourSpeed, "Edge"};
    test::SlotImage image = SineDemo(setting, setting);
    test::HeadlessRun run;
    run.frames = 3;
    // The test asks for all three frames to be shown and says nothing about their pixels. With
    // amplitude 400 the first scroller's colour band comes to 16 + 800 = 816 rows, more than the
    // screen's 480.
    EXPECT_EQ(test::RunHeadless(image, run).shownFrames, 3);
  }
}

// The letters must be whole and lie on the wave: the first scroller centred, the second
// at the top, after they have moved well into the screen.
TEST(SineScrollerFrames, PlainLettersOnTheirWaves) {
  ScrollerSetting first, second;
  first.amplitude = 30;
  first.waveSpeed = 3;
  first.scrollSpeed = 4;
  first.text = "Plain sine scroller, sixteen pixels";
  second.amplitude = 40;
  second.waveSpeed = 3;
  second.y = 60;
  second.scrollSpeed = 6;
  second.text = "THIRTY-TWO";
  test::SlotImage image = SineDemo(first, second);
  test::HeadlessRun run;
  // The last of 110 frames is drawn after 109 moves: stripX is 640 - 109 * 4 = 204 for the first
  // scroller and 640 - 109 * 6 = -14 for the second, so both texts are well inside the screen.
  run.frames = 110;
  Surface last;
  run.onFrame = [&](const Surface& frame, int, Engine&) { last = frame; };
  test::RunHeadless(image, run);
  ExpectMatchesGolden(last, "sine-plain");
}

// The gradient shows through the white letters and moves sideways.
TEST(SineScrollerFrames, ColourLettersOnTheirWaves) {
  ScrollerSetting first, second;
  first.amplitude = 30;
  first.waveSpeed = 3;
  first.scrollSpeed = 4;
  first.colourSpeed = 3;
  first.y = 330;
  first.text = "Colour sine scroller, sixteen pixels";
  second.amplitude = 40;
  second.waveSpeed = 3;
  second.y = 60;
  second.scrollSpeed = 6;
  second.colourSpeed = -5;
  second.text = "GRADIENT";
  test::SlotImage image = SineDemo(first, second);
  test::HeadlessRun run;
  run.frames = 110;
  Surface last;
  run.onFrame = [&](const Surface& frame, int, Engine&) { last = frame; };
  test::RunHeadless(image, run);
  ExpectMatchesGolden(last, "sine-colour");
}

}  // namespace
}  // namespace brontavel
