// The spectrum analyser drawn from spectra the test controls: golden pictures of every mode,
// the redraw interval, bar layout, the falling peaks, wild settings, and the library mapped
// for the restart watch alone.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "loop/engine.h"
#include "core/slot_fields.h"
#include "loop/layers.h"
#include "music/analyser.h"
#include "music/playback.h"
#include "platform/headless/headless_backend.h"
#include "platform/picture.h"
#include "support/golden.h"
#include "support/headless_run.h"
#include "support/programs.h"

namespace brontavel {
namespace {

// Builds a small engine per case, feeds the analyser 256 known values and reads the pixels back.
// Make writes the settings into the demo image, creates the engine and its renderer and runs
// SetupSpectrum. A drawing test then either hands the values straight to DrawSpectrumBars or calls
// DrawSpectrum, which fetches them through the getSpectrum pointer that the test has replaced.
// Tests with several cases free the spectrum library and drop the engine before they write the
// next image. The last test instead runs a whole headless demo with the built library.
constexpr uint32_t kBar = 0xFFC800, kBackground = 0x000040;

std::array<int16_t, 256> fakeSpectrum{};
int fakeSpectrumCalls = 0;

// ms_abi gives the fake the Windows calling convention of the getSpectrum pointer it is assigned
// to. Values and call count are global and carry over between tests, so a test that depends on
// either sets it first.
int16_t* __attribute__((ms_abi)) FakeGetSpectrum() {
  ++fakeSpectrumCalls;
  return fakeSpectrum.data();
}

// Falling from the low bands to the high ones, with a fixed jitter; the high bands go
// negative.
std::array<int16_t, 256> FixedSpectrum() {
  std::array<int16_t, 256> values{};
  uint32_t seed = 2024;
  for (int i = 0; i < 256; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Jitter runs from -1500 to 1499, so the values stay between 8000 - 8925 - 1500 = -2425 and
    // 9499 and fit in int16_t.
    const int jitter = static_cast<int>((seed >> 16) % 3000) - 1500;
    values[i] = static_cast<int16_t>(8000 - 35 * i + jitter);
  }
  return values;
}

std::array<int16_t, 256> Flat(int16_t value) {
  std::array<int16_t, 256> values;
  values.fill(value);
  return values;
}

struct AnalyserSettings {
  int32_t mode = 1;
  float widthFactor = 1.0f;
  float heightFactor = 1.0f;
  int32_t gain = 0;
  int32_t interval = 0;
  int32_t x = 0, y = 0, opacity = 255;
};

class Analyser : public ::testing::Test {
 protected:
  // A test that loops over cases has already reset the engine, so it may be null here.
  void TearDown() override {
    if (engine) FreeSpectrumLibrary(engine->spectrum, engine->switches);
  }

  // Slot data that AnalyserSettings doesn't cover, such as the picture or the library, has to be
  // in the image before this call, because SetupSpectrum runs in here. With a display of 0 no
  // sprite is made.
  void Make(const AnalyserSettings& a, int32_t display = 1) {
    image.setInt32(SlotId::SPC, SPCFields::mode.offset, a.mode)
        .setColour(SlotId::SPC, SPCFields::barColour.offset, 0xFF, 0xC8, 0x00)
        .setColour(SlotId::SPC, SPCFields::backgroundColour.offset, 0x00, 0x00, 0x40)
        .setInt32(SlotId::SPC, SPCFields::opacity.offset, a.opacity)
        .setInt32(SlotId::SPC, SPCFields::gain.offset, a.gain)
        .setInt32(SlotId::SPC, SPCFields::updateInterval.offset, a.interval)
        .setInt32(SlotId::SPC, SPCFields::x.offset, a.x)
        .setInt32(SlotId::SPC, SPCFields::y.offset, a.y)
        .setFloat(SlotId::SPC, SPCFields::widthFactor.offset, a.widthFactor)
        .setFloat(SlotId::SPC, SPCFields::heightFactor.offset, a.heightFactor);
    engine = std::make_unique<Engine>(image.data(), backend);
    // SetupSpectrum makes its sprites in this renderer, so the renderer and the switch have to be
    // in place first.
    engine->renderer = std::make_unique<Renderer>(320, 200);
    engine->switches.spectrumDisplay = display;
    SetupSpectrum(engine->spectrum, AnalyserContextOf(*engine));
  }

  const Surface& Sprite() {
    return *engine->renderer->spriteSurface(engine->spectrum.analyserSprite);
  }

  // Rows of bar colour in one column of the analyser sprite.
  std::vector<int> BarRows(int x) {
    // Rows are collected from top to bottom, so front() is the top of a bar and an empty result
    // means no bar.
    std::vector<int> rows;
    const Surface& sprite = Sprite();
    for (int y = 0; y < sprite.height; ++y) {
      if (sprite.row(y)[x] == kBar) rows.push_back(y);
    }
    return rows;
  }

  // The engine is built on the image's bytes and the backend; declared last, it is destroyed
  // before both.
  test::SlotImage image = test::MinimalDemo();
  HeadlessBackend backend;
  std::unique_ptr<Engine> engine;
};

TEST_F(Analyser, GoldenPictureOfEachPlainMode) {
  const std::array<int16_t, 256> spectrum = FixedSpectrum();
  for (int mode = 0; mode <= 5; ++mode) {
    SCOPED_TRACE(mode);
    image = test::MinimalDemo();
    Make({.mode = mode, .widthFactor = 1.5f, .heightFactor = 0.75f, .gain = 1});
    ASSERT_EQ(Sprite().width, 192);
    ASSERT_EQ(Sprite().height, 96);
    DrawSpectrumBars(engine->spectrum, *engine->renderer, spectrum.data());
    ExpectMatchesGolden(Sprite(), "analyser-mode-" + std::to_string(mode));
    // The engine has to go before the next pass assigns a new image, because it was built on the
    // old one's bytes.
    FreeSpectrumLibrary(engine->spectrum, engine->switches);
    engine.reset();
  }
}

// Mode 7 is mode 1 with the picture seen exactly where the bars are.
TEST_F(Analyser, TexturedModeShowsThePictureThroughTheBars) {
  Surface picture(16, 8);
  for (int y = 0; y < 8; ++y) {
    // Red grows by 16 per column and green by 32 per row, so each pixel has its own colour and a
    // shifted or flipped picture would show.
    for (int x = 0; x < 16; ++x) picture.row(y)[x] = ((x * 16) << 16) | ((y * 32) << 8) | 0x80;
  }
  image.setBytes(SlotId::SPC, SPCFields::picture.offset, EncodeBmp(picture));
  Make({.mode = 7, .widthFactor = 1.5f, .heightFactor = 0.75f, .gain = 1, .x = 40, .y = 50,
        .opacity = 200});
  fakeSpectrum = FixedSpectrum();
  engine->spectrum.getSpectrum = FakeGetSpectrum;
  Renderer& renderer = *engine->renderer;
  // The golden here is the back buffer, so the draw happens between begin3D and end3D; tests that
  // read just the analyser sprite or count calls do without.
  ASSERT_TRUE(renderer.begin3D());
  DrawSpectrum(engine->spectrum, AnalyserContextOf(*engine));
  renderer.end3D();
  ExpectMatchesGolden(renderer.backBuffer(), "analyser-mode-7");

  const Surface& bars = Sprite();
  const Surface& shown = *renderer.spriteSurface(engine->spectrum.texturedSprite);
  const Surface& scaled = *renderer.spriteSurface(engine->spectrum.pictureSprite);
  int barPixels = 0;
  for (size_t i = 0; i < bars.pixels.size(); ++i) {
    const bool bar = bars.pixels[i] == kBar;
    barPixels += bar;
    ASSERT_EQ(shown.pixels[i], bar ? scaled.pixels[i] : kBackground) << i;
  }
  // The loop would also pass on a sprite without bars, so a fair number of its pixels must be bar
  // colour.
  EXPECT_GT(barPixels, 1000);
}

TEST_F(Analyser, RedrawsEveryIntervalPlusOneCalls) {
  struct Case {
    int32_t interval;
    std::vector<int> redrawnCalls;
  };
  // An interval of 3 leaves three calls between redraws. For the largest int32_t, interval plus
  // one doesn't fit in 32 bits, yet the analyser must draw on call 1 and then wait.
  const Case cases[] = {
      {0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {3, {1, 5, 9}},
      {std::numeric_limits<int32_t>::max(), {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    image = test::MinimalDemo();
    Make({.interval = c.interval});
    engine->spectrum.getSpectrum = FakeGetSpectrum;
    fakeSpectrumCalls = 0;
    std::vector<int> redrawn;
    for (int call = 1; call <= 9; ++call) {
      // DrawSpectrum fetches a spectrum just when it redraws, so a rise in the count marks a
      // redraw.
      const int before = fakeSpectrumCalls;
      DrawSpectrum(engine->spectrum, AnalyserContextOf(*engine));
      if (fakeSpectrumCalls > before) redrawn.push_back(call);
    }
    EXPECT_EQ(redrawn, c.redrawnCalls);
    FreeSpectrumLibrary(engine->spectrum, engine->switches);
    engine.reset();
  }
}

TEST_F(Analyser, ModeFourWithDoubleWidthDrawsEightBarsThirtyWideEveryThirtyTwo) {
  Make({.mode = 4, .widthFactor = 2.0f, .heightFactor = 1.0f});
  EXPECT_EQ(engine->renderer->spriteWidth(engine->spectrum.analyserSprite), 256);
  EXPECT_EQ(engine->renderer->spriteHeight(engine->spectrum.analyserSprite), 128);
  // 16384 / 256 = 64, plus the one pixel that mode 4 adds: the bar covers rows 63 to 127 and row
  // 62 stays background.
  const std::array<int16_t, 256> spectrum = Flat(64 * 256);  // 65 pixels high
  DrawSpectrumBars(engine->spectrum, *engine->renderer, spectrum.data());
  const Surface& sprite = Sprite();
  for (int x = 0; x < 256; ++x) {
    SCOPED_TRACE(x);
    const uint32_t expected = x % 32 < 30 ? kBar : kBackground;
    EXPECT_EQ(sprite.row(127)[x], expected);
    EXPECT_EQ(sprite.row(128 - 65)[x], expected);
    EXPECT_EQ(sprite.row(128 - 66)[x], kBackground);
  }
}

TEST_F(Analyser, SilentModeZeroShowsOneLineAlongTheMiddle) {
  Make({.mode = 0});
  const std::array<int16_t, 256> silence{};
  // Repeated redraws show that silence leaves the line in place and that nothing from an earlier
  // redraw remains.
  for (int redraw = 0; redraw < 3; ++redraw) {
    DrawSpectrumBars(engine->spectrum, *engine->renderer, silence.data());
    const Surface& sprite = Sprite();
    for (int y = 0; y < sprite.height; ++y) {
      for (int x = 0; x < sprite.width; ++x) {
        ASSERT_EQ(sprite.row(y)[x], y == 64 ? kBar : kBackground) << x << "," << y;
      }
    }
  }
}

TEST_F(Analyser, BarFallsByTwoPixelsPerRedrawAfterAPeakOfForty) {
  struct Case {
    int32_t mode;
    int16_t value;  // v = 40
  };
  // Mode 1 draws v pixels while modes 3, 4 and 5 draw one more, so 40 * 256 and 39 * 256 both
  // start at a height of 40.
  for (Case c : {Case{1, 40 * 256}, Case{3, 39 * 256}, Case{4, 39 * 256}, Case{5, 39 * 256}}) {
    SCOPED_TRACE(c.mode);
    image = test::MinimalDemo();
    Make({.mode = c.mode});
    std::array<int16_t, 256> spectrum = Flat(c.value);
    std::vector<int> heights;
    for (int redraw = 0; redraw < 4; ++redraw) {
      DrawSpectrumBars(engine->spectrum, *engine->renderer, spectrum.data());
      const std::vector<int> rows = BarRows(0);
      heights.push_back(rows.empty() ? 0 : 128 - rows.front());
      // Silence from the second redraw on, so the height that remains comes from the falling peak
      // alone.
      spectrum = Flat(0);
    }
    EXPECT_EQ(heights, (std::vector<int>{40, 38, 36, 34}));
    FreeSpectrumLibrary(engine->spectrum, engine->switches);
    engine.reset();
  }
}

TEST_F(Analyser, LineFallsByThreePixelsPerRedraw) {
  Make({.mode = 2});
  // 20480 / 512 = 40 puts the line at row 64 + 40 = 104. Positive values lie below the middle, so
  // falling back means moving up the sprite: 101, 98, 95.
  std::array<int16_t, 256> spectrum = Flat(40 * 512);  // 40 below the middle line
  std::vector<std::vector<int>> rows;
  for (int redraw = 0; redraw < 4; ++redraw) {
    DrawSpectrumBars(engine->spectrum, *engine->renderer, spectrum.data());
    rows.push_back(BarRows(10));
    spectrum = Flat(0);
  }
  EXPECT_EQ(rows, (std::vector<std::vector<int>>{{104}, {101}, {98}, {95}}));
}

// Settings no editor would write still draw inside the sprite or not at all.
TEST_F(Analyser, WildSettingsDrawNothingOutsideTheRules) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::array<int16_t, 256> loud = Flat(-32768), spectrum = FixedSpectrum();
  struct Case {
    const char* name;
    AnalyserSettings settings;
    bool sprite;
    bool onlyBackground;
  };
  const Case cases[] = {
      {"mode above 11 draws only the background", {.mode = 13}, true, true},
      {"negative mode draws only the background", {.mode = -4}, true, true},
      {"huge negative values fall out of mode 1", {.mode = 1, .gain = 2000000000}, true, true},
      {"huge gain in the line mode", {.mode = 2, .gain = 2000000000}, true, false},
      {"not-a-number width makes no sprite", {.mode = 1, .widthFactor = nan}, false, false},
      {"negative height makes no sprite", {.mode = 1, .heightFactor = -1.0f}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    image = test::MinimalDemo();
    Make(c.settings);
    engine->spectrum.getSpectrum = FakeGetSpectrum;
    // Positive gain is paired with the lowest int16_t value to make the scaled results hugely
    // negative; the other cases get the ordinary spectrum.
    fakeSpectrum = c.settings.gain > 0 ? loud : spectrum;
    for (int frame = 0; frame < 3; ++frame) DrawSpectrum(engine->spectrum, AnalyserContextOf(*engine));
    Renderer& renderer = *engine->renderer;
    EXPECT_EQ(renderer.isSprite(engine->spectrum.analyserSprite), c.sprite);
    // Each case that expects plain background also expects a sprite, so Sprite() has a surface to
    // read here.
    if (c.onlyBackground) {
      for (uint32_t pixel : Sprite().pixels) ASSERT_EQ(pixel, kBackground);
    }
    FreeSpectrumLibrary(engine->spectrum, engine->switches);
    engine.reset();
  }
}

std::vector<uint8_t> BuiltSpectrumLibrary() {
  return test::ReadFileBytes(test::kSpectrumLibrary);
}

TEST_F(Analyser, WatchFlagAloneMapsTheLibraryAndMakesNoSprite) {
  struct Case {
    int32_t display;
    int32_t watch;
    bool mapped;
    bool sprite;
  };
  // Either flag maps the library, but the sprite needs the display switch.
  for (Case c : {Case{0, 1, true, false}, Case{0, 0, false, false}, Case{1, 0, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.display << " " << c.watch);
    image = test::MinimalDemo();
    image.setBytes(SlotId::SPC, SPCFields::library.offset, BuiltSpectrumLibrary())
        .setInt32(SlotId::SPC, SPCFields::watchFlag.offset, c.watch);
    Make({.mode = 1}, c.display);
    EXPECT_EQ(engine->spectrum.library != nullptr, c.mapped);
    EXPECT_EQ(engine->spectrum.getSpectrum != nullptr, c.mapped);
    EXPECT_EQ(engine->spectrum.analyserSprite != 0, c.sprite);
    EXPECT_EQ(engine->renderer->isSprite(21845), c.sprite);
    // With the display on, the watch reads the analyser's buffer instead of fetching one, so its
    // own fetch is checked with the display off.
    if (c.mapped && !c.display) {
      // No music plays: the library reports silence, which the watch counts.
      RestartWatch(engine->music, engine->spectrum, MusicContextOf(*engine));
      EXPECT_NE(engine->spectrum.buffer, nullptr);
      EXPECT_EQ(engine->music.restartCounter, 1);
    }
    FreeSpectrumLibrary(engine->spectrum, engine->switches);
    // Freeing also clears the display switch, even in the case that had set it to 1.
    EXPECT_EQ(engine->switches.spectrumDisplay, 0);
    engine.reset();
  }
}

// The whole path in a run: the schedule's layer 15 shows the sprite drawn from the built
// library, which hears no music and so reports silence.
TEST(AnalyserInARun, SilentLibraryShowsTheMiddleLineWhereTheSpriteIs) {
  // Byte offset of the display switch in the DAT slot. It has to come from the image here, because
  // the test never touches the engine's switches.
  constexpr size_t kSpectrumDisplay = 64;
  test::SlotImage image = test::MinimalDemo();
  image.setInt32(SlotId::DAT, kSpectrumDisplay, 1)
      .setInt32(SlotId::RGI, 16, LayerType::Spectrum)
      .setInt32(SlotId::RGI, 20, 1)
      .setInt32(SlotId::SPC, SPCFields::mode.offset, 0)
      .setColour(SlotId::SPC, SPCFields::barColour.offset, 0xFF, 0xC8, 0x00)
      .setColour(SlotId::SPC, SPCFields::backgroundColour.offset, 0x00, 0x00, 0x40)
      .setInt32(SlotId::SPC, SPCFields::opacity.offset, 255)
      .setInt32(SlotId::SPC, SPCFields::x.offset, 100)
      .setInt32(SlotId::SPC, SPCFields::y.offset, 50)
      .setFloat(SlotId::SPC, SPCFields::widthFactor.offset, 1.0f)
      .setFloat(SlotId::SPC, SPCFields::heightFactor.offset, 1.0f)
      .setBytes(SlotId::SPC, SPCFields::library.offset, BuiltSpectrumLibrary());
  test::HeadlessRun run;
  run.frames = 3;
  const test::HeadlessResult result = test::RunHeadless(image, run, true);
  ASSERT_EQ(result.frames.size(), 3u);
  const Surface& frame = result.frames.back();
  // The sprite is 128 pixels wide, so it covers columns 100 to 227, and its middle row 64 lands on
  // frame row 114.
  for (int x = 100; x < 228; ++x) {
    ASSERT_EQ(frame.row(50 + 64)[x], kBar) << x;
    ASSERT_EQ(frame.row(50 + 63)[x], kBackground) << x;
    ASSERT_EQ(frame.row(50 + 65)[x], kBackground) << x;
  }
  EXPECT_EQ(frame.row(50 + 64)[99], 0u);
  EXPECT_EQ(frame.row(50 + 64)[228], 0u);
}

}  // namespace
}  // namespace brontavel
