// The picture and 3D effects through the whole player: each drawn at its layer from a demo
// built in memory, nothing drawn while its switch is off, the load order the textured object's
// depth buffer depends on, the logo's fade-out at its entry's end and its movie file's life.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/slot_fields.h"
#include "effects/3d/textured_object.h"
#include "effects/text_font_pictures.h"
#include "effects/picture/logo.h"
#include "loop/effect_table.h"
#include "loop/engine.h"
#include "loop/layers.h"
#include "platform/picture.h"
#include "support/golden.h"
#include "support/headless_run.h"
#include "support/scratch.h"
#include "support/test_movies.h"
#include "support/vector_cube.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kClear = 0x101820;

// A 640 x 480 window with a border of 48, a schedule of 250 ms steps and nothing on.
struct Demo {
  test::SlotImage image = test::MinimalDemo();

  Demo() {
    image.setInt32(SlotId::SCR, SCRFields::borderPercent.offset, 10)
        .setColour(SlotId::SCR, SCRFields::clearColour.offset, kClear >> 16, (kClear >> 8) & 255,
                   kClear & 255)
        .setInt32(SlotId::RGI, RGIFields::stepUnits.offset, 10);
  }
  Demo& set(Int32Field field, int32_t value) {
    image.setInt32(field.slot, field.offset, value);
    return *this;
  }
  Demo& set(SwitchField field, int32_t value) {
    image.setInt32(field.slot, field.offset, value);
    return *this;
  }
  Demo& set(FloatField field, float value) {
    image.setFloat(field.slot, field.offset, value);
    return *this;
  }
  Demo& set(ColourField field, uint32_t rgb) {
    image.setColour(field.slot, field.offset, rgb >> 16, (rgb >> 8) & 255, rgb & 255);
    return *this;
  }
  Demo& set(TextField field, const std::string& text) {
    image.setText(field.slot, field.offset, text, field.width);
    return *this;
  }
  Demo& set(DataField field, const std::vector<uint8_t>& bytes) {
    image.setBytes(field.slot, field.offset, bytes);
    return *this;
  }
  Demo& set(DataField field, const std::string& text) {
    return set(field, std::vector<uint8_t>(text.begin(), text.end()));
  }
  // Schedule entry number layerType for that layer, as in the shipped demo.
  Demo& layer(int layerType, int32_t startStep = 0, int32_t endStep = 0) {
    image.setScheduleEntry(layerType, layerType, 1, startStep, endStep);
    return *this;
  }
};

// Stripes, a frame and a diagonal, so a bend or a fold of the logo shows.
std::vector<uint8_t> LogoPicture(int width, int height) {
  Surface picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t colour = (y / 4) % 2 ? 0x2060D0 : 0xD04020 + static_cast<uint32_t>(x) * 0x0100;
      if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) colour = 0xF0E060;
      if (x - 3 * y >= 0 && x - 3 * y < 4) colour = 0xFFFFFF;
      picture.row(y)[x] = colour;
    }
  return EncodeBmp(picture);
}

// With the border bars, whose places are set once before the first frame.
void MovingBarsDemo(Demo& d) {
  d.set(DATFields::movingBarsEnabled, 1).set(DATFields::borderBarsEnabled, 1);
  d.layer(LayerType::MovingBars).layer(LayerType::BorderBars);
  d.set(COPFields::barCount, 6).set(COPFields::speed, 3).set(COPFields::height, 96);
  d.set(COPFields::colour, 0x78C8FF).set(RASFields::colour, 0xFFA028);
}

// The copper's bands with the top of the playfield reflected, tinted, into the rest.
void CopperWithReflectionDemo(Demo& d) {
  d.set(DATFields::copperEnabled, 1).set(DATFields::reflectionEnabled, 1);
  d.layer(LayerType::Copper).layer(LayerType::Reflection);
  d.set(COPFields::baseColour, 0xC87828).set(COPFields::tableLayout, 1);
  d.set(COPFields::scrollSpeed, -0.7f).set(COPFields::waveHeight, 120);
  d.set(COPFields::waveStep, 3).set(COPFields::shakeWidth, 18).set(COPFields::shakeStep, 5);
  d.set(COPFields::autoLayout, 1).set(COPFields::sourceHeight, 120);
  d.set(COPFields::opacity, 160).set(COPFields::tintColour, 0x002850);
}

// A picture logo in mode 1 that a text scroller's "^L5" turns to mode 5 as it scrolls in.
void LogoSwitchedByTheScrollTextDemo(Demo& d) {
  d.set(DATFields::logoEnabled, 1).set(DATFields::textScrollersEnabled, 1);
  d.layer(LayerType::Logo).layer(LayerType::TextScrollers);
  d.set(LG0Fields::mode, 1).set(LG0Fields::x, -1).set(LG0Fields::y, 120);
  d.set(LG0Fields::pause, 1).set(LG0Fields::data, LogoPicture(200, 60));
  d.image.setBytes(SlotId::F16, 0, test::TextFontPicture(16));
  d.set(TXTFields::kind, 2).set(TXTFields::speed, 4).set(TXTFields::y, 300);
  d.set(TXTFields::text, "LOGO ^L5MODE FIVE");
}

void DotObjectDemo(Demo& d) {
  d.set(DATFields::dotObjectEnabled, 1).layer(LayerType::DotObject);
  d.set(T3DFields::shapeName, "torus").set(T3DFields::colourMode, 1);
  d.set(T3DFields::spinXStep, 7.0f).set(T3DFields::spinYStep, 11.0f);
  d.set(T3DFields::spinZStep, 3.0f);
}

void BobsDemo(Demo& d) {
  d.set(DATFields::bobsEnabled, 1).layer(LayerType::Bobs);
  const uint32_t colours[] = {0xFF4040, 0x40FF40, 0x4080FF};
  for (int k = 0; k < 3; ++k) {
    Surface picture(16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        picture.row(y)[x] = (x - 8) * (x - 8) + (y - 8) * (y - 8) < 49 ? colours[k] : 0;
    d.image.setBytes(SlotId::Bobs3DB, Bobs3DBFields::picture.offset +
                                          k * Bobs3DBFields::picture.stride, EncodeBmp(picture));
  }
  std::string text = "FX   = 3DBobs\n";
  for (int i = 0; i < 9; ++i) {
    const double angle = i * 3.14159265 * 2 / 9;
    text += "Data " + std::to_string(std::lround(180 * std::cos(angle))) + "," +
            std::to_string(std::lround(180 * std::sin(angle))) + ",0," + std::to_string(i % 3) +
            ",60,0\n";
  }
  d.set(Bobs3DOFields::descriptionText, text)
      .set(Bobs3DOFields::descriptionLength, static_cast<int32_t>(text.size()));
  d.set(Bobs3DOFields::spinX, 4.0f).set(Bobs3DOFields::spinZ, 1.0f);
}

void VectorObjectDemo(Demo& d) {
  d.set(DATFields::vectorObjectEnabled, 1).layer(LayerType::VectorObject);
  const std::string cube = std::string("FX   = Vector\n") + test::kVectorCube;
  d.set(VECFields::descriptionText, cube)
      .set(VECFields::descriptionLength, static_cast<int32_t>(cube.size()));
  d.set(VECFields::spinX, 7.0f).set(VECFields::spinY, 11.0f).set(VECFields::spinZ, 3.0f);
  d.set(VECFields::zPosition, 40).set(VECFields::shading, 1);
}

// A picture scrolling to the left with its neighbour, under the lens near its middle.
void BackgroundWithLensDemo(Demo& d) {
  d.set(DATFields::backgroundEnabled, 1).set(DATFields::lensEnabled, 1);
  d.layer(LayerType::Background).layer(LayerType::Lens);
  d.set(BAKFields::xMode, 2).set(BAKFields::xSpeed, 3).set(BAKFields::placement, 1);
  d.set(BAKFields::picture, LogoPicture(160, 120));
  d.set(FGLFields::size, 128).set(FGLFields::opacity, 255);
  d.set(FGLFields::xSpeed, 2).set(FGLFields::ySpeed, 1);
}

void PictureBandDemo(Demo& d) {
  d.set(DATFields::pictureBandEnabled, 1).layer(LayerType::PictureBand);
  d.set(C64Fields::mode, 3).set(C64Fields::y, 150).set(C64Fields::height, 96);
  d.set(C64Fields::speed, 2).set(C64Fields::picture, LogoPicture(40, 16));
}

// Balls bouncing on the moving bars, whose colour is their floor.
void BouncingSpritesDemo(Demo& d) {
  MovingBarsDemo(d);
  d.set(DATFields::bouncingSpritesEnabled, 1).layer(LayerType::BouncingSprites);
  Surface ball(24, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x)
      ball.row(y)[x] = (x - 12) * (x - 12) + (y - 12) * (y - 12) < 121 ? 0xF0F0F0 - 0x0808 * y : 0;
  d.set(FBBFields::count, 12).set(FBBFields::size, 100).set(FBBFields::opacity, 100);
  d.set(FBBFields::frames, 1).set(FBBFields::floorColour, 0x78C8FF);
  d.set(FBBFields::picture, EncodeBmp(ball));
}

void MaskDemo(Demo& d) {
  BackgroundWithLensDemo(d);
  d.set(DATFields::maskEnabled, 1).layer(LayerType::Mask);
  Surface frame(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      frame.row(y)[x] = x < 6 || y < 6 || x >= 58 || y >= 42 ? 0x707880 : 0;
  d.set(MSKFields::picture, EncodeBmp(frame));
}

struct LayerCase {
  const char* golden;
  std::function<void(Demo&)> build;
  std::vector<SwitchField> switches;  // what the case turns on
  int frames;
};

const LayerCase kLayers[] = {
    {"player-moving-bars", MovingBarsDemo,
     {DATFields::movingBarsEnabled, DATFields::borderBarsEnabled}, 40},
    {"player-copper-reflection", CopperWithReflectionDemo,
     {DATFields::copperEnabled, DATFields::reflectionEnabled}, 30},
    {"player-logo-mode-code", LogoSwitchedByTheScrollTextDemo,
     {DATFields::logoEnabled, DATFields::textScrollersEnabled}, 130},
    {"player-dot-object", DotObjectDemo, {DATFields::dotObjectEnabled}, 6},
    {"player-bobs", BobsDemo, {DATFields::bobsEnabled}, 11},
    {"player-vector-object", VectorObjectDemo, {DATFields::vectorObjectEnabled}, 6},
    {"player-background-lens", BackgroundWithLensDemo,
     {DATFields::backgroundEnabled, DATFields::lensEnabled}, 40},
    {"player-picture-band", PictureBandDemo, {DATFields::pictureBandEnabled}, 30},
    {"player-bouncing-sprites", BouncingSpritesDemo,
     {DATFields::bouncingSpritesEnabled, DATFields::movingBarsEnabled,
      DATFields::borderBarsEnabled}, 90},
    {"player-mask", MaskDemo,
     {DATFields::maskEnabled, DATFields::backgroundEnabled, DATFields::lensEnabled}, 10},
};

Surface LastFrame(Demo& demo, int frames) {
  test::HeadlessRun run;
  run.frames = frames;
  run.settings = {};
  run.settings.desktop = {640, 480, 60};
  const test::HeadlessResult result = test::RunHeadless(demo.image, run, true);
  EXPECT_EQ(result.shownFrames, frames);
  return result.frames.empty() ? Surface() : result.frames.back();
}

TEST(EffectLayers, EachEffectDrawsAtItsLayer) {
  for (const LayerCase& c : kLayers) {
    Demo demo;
    c.build(demo);
    ExpectMatchesGolden(LastFrame(demo, c.frames), c.golden);
  }
}

// The entries stay visible, so their layers are drawn; effects with their switches off were
// never built and draw nothing there.
TEST(EffectLayers, EffectWithItsSwitchOffDrawsNothing) {
  for (const LayerCase& c : kLayers) {
    Demo demo;
    c.build(demo);
    for (SwitchField on : c.switches) demo.set(on, 0);
    const Surface frame = LastFrame(demo, c.frames);
    for (uint32_t pixel : frame.pixels) ASSERT_EQ(pixel, kClear) << c.golden;
  }
}

TEST(EffectLayers, LogoModeFollowsTheScrollTextsCode) {
  Demo demo;
  LogoSwitchedByTheScrollTextDemo(demo);
  std::vector<int32_t> modes;
  test::HeadlessRun run;
  run.frames = 130;
  run.onFrame = [&](const Surface&, int, Engine& engine) {
    if (modes.empty() || modes.back() != engine.controls.logo.mode)
      modes.push_back(engine.controls.logo.mode);
  };
  test::RunHeadless(demo.image, run);
  EXPECT_EQ(modes, (std::vector<int32_t>{1, 5}));
}

// The reflection opens a 3D pass while it loads, before the textured object: that object then
// makes no depth buffer; alone it makes one.
TEST(EffectLayers, ReflectionLoadedFirstLeavesTheTexturedObjectWithoutDepthBuffer) {
  for (const int32_t reflection : {0, 1}) {
    Demo demo;
    demo.set(DATFields::texturedObjectEnabled, 1).set(DATFields::reflectionEnabled, reflection);
    demo.set(COPFields::autoLayout, 1).set(COPFields::opacity, 128);
    demo.layer(LayerType::TexturedObject).layer(LayerType::Reflection);
    bool depthBuffer = false, created = false;
    test::HeadlessRun run;
    run.frames = 2;
    run.onFrame = [&](const Surface&, int, Engine& engine) {
      depthBuffer = engine.renderer->hasDepthBuffer();
      created = EffectState<TexturedObject>(engine).createdDepthBuffer;
    };
    test::RunHeadless(demo.image, run);
    EXPECT_EQ(depthBuffer, reflection == 0) << reflection;
    EXPECT_EQ(created, reflection == 0) << reflection;
  }
}

// The logo's entry from step 1 to step 3 of 100 ms steps (10 frames each): it fades in, is
// kept visible at the entry's end while it fades out by 5 a frame, then switches its entry
// off. The schedule starts over after step 8 and the logo fades in again from 0.
TEST(EffectLayers, LogoFadesOutAtItsEntrysEndAndSwitchesItOff) {
  Demo demo;
  demo.set(DATFields::logoEnabled, 1).layer(LayerType::Logo, 1, 3);
  demo.set(RGIFields::stepUnits, 4).set(RGIFields::scheduleLength, 8);
  demo.set(LG0Fields::x, 100).set(LG0Fields::y, 100).set(LG0Fields::data, LogoPicture(40, 20));
  demo.set(LG0Fields::fade, 1).set(LG0Fields::fadeStep, 10).set(LG0Fields::fadeLimit, 201);
  struct Seen {
    int32_t visible, show, opacity;
    uint32_t logoPixel;
  };
  std::vector<Seen> seen;
  test::HeadlessRun run;
  run.frames = 110;
  run.onFrame = [&](const Surface& frame, int, Engine& engine) {
    seen.push_back({engine.schedule.entries[LayerType::Logo].visible, engine.switches.logoEnabled,
                    EffectState<Logo>(engine).opacity, frame.row(110)[120]});
  };
  test::RunHeadless(demo.image, run);
  ASSERT_EQ(seen.size(), 110u);
  const auto first = [&](const std::function<bool(const Seen&)>& test, size_t from = 0) {
    for (size_t i = from; i < seen.size(); ++i)
      if (test(seen[i])) return static_cast<int>(i);
    return -1;
  };
  const int shown = first([](const Seen& s) { return s.visible != 0; });
  const int ending = first([](const Seen& s) { return s.show < 0; });
  const int off = first([](const Seen& s) { return s.visible == 0; }, ending);
  ASSERT_GT(shown, 0);
  ASSERT_GT(ending, shown);
  EXPECT_EQ(seen[ending - 1].opacity, 200) << "held below the fade limit";
  // Down by 5 every frame, the entry visible throughout; off on the frame it would go below 0.
  for (int i = ending; i < off; ++i) {
    EXPECT_EQ(seen[i].opacity, 200 - 5 * (i - ending + 1)) << i;
    EXPECT_EQ(seen[i].visible, 1) << i;
  }
  EXPECT_EQ(off - ending, 40) << "195 .. 0, then off";
  EXPECT_EQ(seen[off].opacity, 0);
  EXPECT_EQ(seen[off].logoPixel, kClear);
  EXPECT_EQ(seen[off + 1].logoPixel, kClear) << "nothing drawn once its entry is off";
  EXPECT_NE(seen[ending].logoPixel, kClear);

  const int again = first([](const Seen& s) { return s.show > 0; }, off);
  ASSERT_GT(again, off) << "the start-over shows the logo again";
  const int fadingIn = first([](const Seen& s) { return s.visible != 0; }, again);
  ASSERT_GT(fadingIn, again);
  EXPECT_EQ(seen[fadingIn].opacity, 10) << "from 0 again";
}

// The bouncing sprites' entry from step 1 to 15: they fade in, fade out at the entry's end
// and switch it off, which clears their show state; the start-over brings them back.
TEST(EffectLayers, BouncingSpritesFadeOutAtTheirEndAndReturnAtTheStartOver) {
  Demo demo;
  BouncingSpritesDemo(demo);
  demo.layer(LayerType::BouncingSprites, 1, 15);
  demo.set(RGIFields::stepUnits, 4).set(RGIFields::scheduleLength, 24);
  std::vector<int32_t> shows, visibles;
  test::HeadlessRun run;
  run.frames = 320;
  run.onFrame = [&](const Surface&, int, Engine& engine) {
    shows.push_back(engine.switches.bouncingSpritesEnabled);
    visibles.push_back(engine.schedule.entries[LayerType::BouncingSprites].visible);
  };
  test::RunHeadless(demo.image, run);
  const auto from = [](const std::vector<int32_t>& values, size_t start, auto test) {
    for (size_t i = start; i < values.size(); ++i)
      if (test(values[i])) return i;
    return values.size();
  };
  const size_t ending = from(shows, 0, [](int32_t v) { return v < 0; });
  const size_t gone = from(shows, ending, [](int32_t v) { return v == 0; });
  const size_t back = from(shows, gone, [](int32_t v) { return v > 0; });
  ASSERT_LT(back, shows.size()) << "the sprites come back after the start-over";
  EXPECT_EQ(visibles[gone], 0) << "their entry is off once they are gone";
  EXPECT_EQ(gone - ending, 50u) << "254 down by 5 a frame to 4, then off";
  const size_t shownAgain = from(visibles, back, [](int32_t v) { return v != 0; });
  EXPECT_LT(shownAgain, visibles.size()) << "their entry shows again at its start step";
}

// A movie logo plays from a file in the private temporary folder, which the player's shutdown
// deletes.
TEST(EffectLayers, LogoMovieFileIsGoneAfterTheShutdown) {
  const test::TemporaryFolder temporary("logo-movie");
  const test::ScopedEnvironment temporaryFolder("TMPDIR", temporary.path().string());
  std::vector<Surface> frames;
  for (uint32_t colour : {0xE02020u, 0x20E020u})
    frames.push_back(test::TestMovieFrame(64, 32, colour, 0xFFFFFF));
  const std::vector<uint8_t> movie =
      test::TestMovieBytes(test::TestMovieKind::MjpegAvi, frames, 100);
  Demo demo;
  demo.set(DATFields::logoEnabled, 1).layer(LayerType::Logo);
  demo.set(LG0Fields::movie, 1).set(LG0Fields::movieLength, static_cast<int32_t>(movie.size()));
  demo.set(LG0Fields::extension, "avi").set(LG0Fields::data, movie);
  demo.set(LG0Fields::x, 100).set(LG0Fields::y, 100);
  const std::string path = temporary.file("Brontavel/Movie.avi");
  bool existed = false;
  uint32_t logoPixel = kClear;
  test::HeadlessRun run;
  run.frames = 5;
  run.onFrame = [&](const Surface& frame, int, Engine&) {
    existed = fs::is_regular_file(path);
    logoPixel = frame.row(100 + 24)[100 + 48];
  };
  test::RunHeadless(demo.image, run);
  EXPECT_TRUE(existed);
  EXPECT_NE(logoPixel, kClear) << "the movie's frame is drawn";
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace brontavel
