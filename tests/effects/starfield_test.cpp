// The starfield through the whole player: its settings read at start-up, the family its mode
// builds at load, what each frame hands on to the next draw, golden frames of the shipped
// cloud and of the other families; and which fonts the load step gives the font tables.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "display/screen.h"
#include "core/slot_fields.h"
#include "effects/picture/starfield.h"
#include "effects/text/text_pages.h"
#include "effects/text_font_pictures.h"
#include "fxlib/numeric.h"
#include "fxlib/stars.h"
#include "loop/effect_table.h"
#include "loop/engine.h"
#include "loop/layers.h"
#include "platform/picture.h"
#include "support/golden.h"
#include "support/headless_run.h"
#include "support/slot_image.h"

namespace brontavel {
namespace {

namespace StarField {
// Byte offsets in the STA payload; the picture data begins at 32, directly after the usePicture
// flag.
constexpr size_t starCount = 0, layers = 4, mode = 8, speed = 12, rotateX = 16, rotateY = 20,
                 rotateZ = 24, usePicture = 28, picture = 32;
}
constexpr size_t kStarfieldSwitch = 0, kSineScroller1Switch = 4, kSineScroller2Switch = 8,
                 kTextPagesSwitch = 44;
// Schedule entry 3 of the layer schedule: its layer type and its on flag.
constexpr size_t kEntry3Type = 16 + 16 * 3, kEntry3On = kEntry3Type + 4;

constexpr uint32_t kClear = 0x000040;  // not black, so the black layer-0.5 stars show
constexpr int kWidth = 640;

// The fields in order are star count, layers, mode, speed, the three rotation flags and the
// picture flag. Tests fill StarfieldSettings by position, so this order is needed to read their
// cases.
const StarfieldSettings kShipped{1825, 7, 2, 0.1f, 1, 1, 1, 0};

// A 640 x 480 window showing only the starfield, with the schedule entry of the shipped demo.
test::SlotImage StarfieldDemo(const StarfieldSettings& s, int32_t borderPercent = 0,
                              uint32_t clear = 0) {
  test::SlotImage image = test::MinimalDemo();
  // Borders are given as a percentage, where 10 makes 48 rows. usePicture sets only the flag; a
  // test that wants a picture writes the picture bytes into the returned image itself.
  image.setInt32(SlotId::SCR, SCRFields::borderPercent.offset, borderPercent)
      .setColour(SlotId::SCR, SCRFields::clearColour.offset, clear >> 16, (clear >> 8) & 255,
                 clear & 255)
      .setInt32(SlotId::DAT, kStarfieldSwitch, 1)
      .setInt32(SlotId::RGI, 4, 25)
      .setInt32(SlotId::RGI, kEntry3Type, LayerType::Starfield)
      .setInt32(SlotId::RGI, kEntry3On, 1)
      .setInt32(SlotId::STA, StarField::starCount, s.starCount)
      .setInt32(SlotId::STA, StarField::layers, s.layers)
      .setInt32(SlotId::STA, StarField::mode, s.mode)
      .setFloat(SlotId::STA, StarField::speed, s.speed)
      .setInt32(SlotId::STA, StarField::rotateX, s.rotateX)
      .setInt32(SlotId::STA, StarField::rotateY, s.rotateY)
      .setInt32(SlotId::STA, StarField::rotateZ, s.rotateZ)
      .setInt32(SlotId::STA, StarField::usePicture, s.usePicture);
  return image;
}

using FrameCheck = std::function<void(const Surface& frame, int frameNumber, Engine& engine)>;

// Seeded, so every run places the same stars.
void RunDemo(test::SlotImage& image, int frames, const FrameCheck& check) {
  test::HeadlessRun run;
  run.frames = frames;
  run.seed = 1825;
  run.onFrame = check;
  // Without this check a run that ends early would also skip the remaining callbacks, and the
  // expectations in them with it.
  EXPECT_EQ(test::RunHeadless(image, run).shownFrames, frames);
}

// Shown frames by their number from 1.
std::map<int, Surface> FramesOf(test::SlotImage& image, std::set<int> wanted) {
  std::map<int, Surface> frames;
  // The last element of the set is the highest frame, so one run serves all of them; the set must
  // not be empty. Callback numbers count from 0, hence n + 1.
  RunDemo(image, *wanted.rbegin(), [&](const Surface& frame, int n, Engine&) {
    if (wanted.count(n + 1)) frames[n + 1] = frame;
  });
  return frames;
}

// A soft bluish dot on black, the kind of picture a textured cloud carries.
std::vector<uint8_t> DotPicture() {
  Surface dot(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // The centre lies between pixels at 7.5, so the four middle ones are equal: each is 0.71
      // away, d is 0.088 and v is 232, stored as 174, 203, 232. The corners have d = 1.33 and stay
      // black.
      const float d = std::hypot(x - 7.5f, y - 7.5f) / 8.0f;
      const uint32_t v = d >= 1 ? 0 : static_cast<uint32_t>(255 * (1 - d));
      dot.row(y)[x] = (v * 3 / 4) << 16 | (v * 7 / 8) << 8 | v;
    }
  return EncodeBmp(dot);
}

// Three 6 x 6 frames in red, green and blue.
std::vector<uint8_t> StripPicture() {
  Surface strip(18, 6);
  // The frame number x / 6 shifts the red value down by 0, 8 or 16 bits, which gives one pure
  // colour per frame.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 18; ++x) strip.row(y)[x] = 0xFF0000u >> (8 * (x / 6));
  return EncodeBmp(strip);
}

// ---- Settings ----

TEST(StarfieldSettings, ReadAtStartUpFromTheirPayloadOffsetsWhetherOrNotTheStarfieldIsOn) {
  for (const int32_t enabled : {1, 0}) {
    // The nonzero values all differ so that a swapped offset shows, and -9 layers must come back
    // as they are: clamping belongs to the load.
    test::SlotImage image =
        StarfieldDemo({123, -9, 5, -2.75f, 11, 0, 13, 0}, 0, kClear)
            .setInt32(SlotId::DAT, kStarfieldSwitch, enabled);
    StarfieldSettings read;
    bool loaded = false;
    int drawn = 0;  // its schedule entry is on either way
    RunDemo(image, 1, [&](const Surface& frame, int, Engine& engine) {
      read = EffectState<Starfield>(engine).settings;
      loaded = EffectState<Starfield>(engine).loaded;
      // The mask drops the top byte of the pixel, which is no part of the colour; any pixel other
      // than kClear counts, black ones included.
      for (const uint32_t pixel : frame.pixels) drawn += (pixel & 0xFFFFFF) != kClear;
    });
    EXPECT_EQ(read.starCount, 123);
    EXPECT_EQ(read.layers, -9);
    EXPECT_EQ(read.mode, 5);
    EXPECT_EQ(read.speed, -2.75f);
    EXPECT_EQ(read.rotateX, 11);
    EXPECT_EQ(read.rotateY, 0);
    EXPECT_EQ(read.rotateZ, 13);
    EXPECT_EQ(read.usePicture, 0);
    // The settings are read either way, but the load and the drawing follow the switch.
    EXPECT_EQ(loaded, enabled != 0);
    EXPECT_EQ(drawn > 0, enabled != 0);
  }
}

// ---- Load ----

TEST(StarfieldLoad, TheModeChoosesTheFamilyAndTheScreenItsArea) {
  struct Case {
    const char* name;
    StarfieldSettings settings;
    int32_t borderPercent;  // of 480 rows: 10 gives B = 48
    bool withPicture;
    StarArea area;           // 2D: the wrap area
    int32_t clampedLayers;   // 2D
    int32_t top, bottom;     // 3D: the clip rectangle's rows; left 0, right 640
    float speed;             // 3D: depth units per frame
  };
  // Between borders of 48 rows the 2D area is 384 rows from 48; pictures lose 8 more at each end,
  // which gives 56 and 368. Without borders 4 rows stay free. The 3D rectangle starts 5 rows below
  // the border, at 5 or 53. Its speed is 10 times the layer count, 7 giving 70, and 12 layers in
  // 2D are cut to 10.
  const Case cases[] = {
      {"2D, no borders: four rows kept clear", {300, 7, 0, 0, 0, 0, 0, 0}, 0, false,
       {0, 0, 640, 476}, 7, 0, 0, 0},
      {"2D turning between borders", {300, 7, 1, 1.0f, 1, 1, 1, 0}, 10, false,
       {0, 48, 640, 384}, 7, 0, 0, 0},
      {"2D below mode 0 is the fixed direction", {300, 12, -3, 0, 0, 0, 0, 0}, 10, false,
       {0, 48, 640, 384}, 10, 0, 0, 0},
      {"2D pictures keep 8 rows more room", {300, 3, 0, 0, 0, 0, 0, 1}, 10, true,
       {0, 56, 640, 368}, 3, 0, 0, 0},
      {"3D shipped", kShipped, 0, false, {}, 0, 5, 480, 70.0f},
      {"3D between borders, textured", {300, 2, 9, 0.5f, 0, 0, 0, 1}, 10, true, {}, 0, 53, 432,
       20.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::SlotImage image = StarfieldDemo(c.settings, c.borderPercent);
    // A 3D mode gets the single dot as its texture, a 2D mode the strip whose frames are picked by
    // layer.
    if (c.withPicture)
      image.setBytes(SlotId::STA, StarField::picture,
                     c.settings.mode >= 2 ? DotPicture() : StripPicture());
    RunDemo(image, 1, [&](const Surface&, int, Engine& engine) {
      const FXLib& fx = engine.fx;
      const Renderer& renderer = *engine.renderer;
      // Modes below 2, negative ones included, belong to the 2D family and the rest to 3D; the
      // other family must stay empty.
      if (c.settings.mode < 2) {
        const Stars2D& s = fx.stars2D;
        EXPECT_EQ(s.stars.size(), static_cast<size_t>(c.settings.starCount));
        EXPECT_TRUE(fx.stars3D.stars.empty());
        EXPECT_EQ(s.areaX, c.area.x);
        EXPECT_EQ(s.areaY, c.area.y);
        EXPECT_EQ(s.areaWidth, c.area.width);
        EXPECT_EQ(s.areaHeight, c.area.height);
        EXPECT_EQ(s.baseSpeed, 0.5f);
        EXPECT_EQ(s.layers, c.clampedLayers);
        const StarPicture& picture = s.pictures[0];
        EXPECT_EQ(picture.sprite != kNoObjectNumber, c.withPicture);
        if (c.withPicture) {
          // The 18 x 6 strip holds square frames: they are 6 rows high, so 18 / 6 = 3 of them fit.
          EXPECT_EQ(picture.frameHeight, 6);
          EXPECT_EQ(picture.frameCount, 3);
        }
      } else {
        const Stars3D& s = fx.stars3D;
        EXPECT_EQ(s.stars.size(), static_cast<size_t>(c.settings.starCount));
        EXPECT_TRUE(fx.stars2D.stars.empty());
        EXPECT_EQ(s.left, 0);
        EXPECT_EQ(s.top, c.top);
        EXPECT_EQ(s.right, kWidth);
        EXPECT_EQ(s.bottom, c.bottom);
        EXPECT_EQ(s.speed, c.speed);
        EXPECT_EQ(renderer.isSprite3D(fx.textures[kStarfieldTexture].sprite3D), c.withPicture);
      }
    });
  }
}

TEST(StarfieldLoad, PixelLayersGetTheGreysOfTheUnclampedLayerCount) {
  struct Case {
    int32_t layersField;
    std::array<uint32_t, kMaxStarLayers + 1> greys;  // grey level of entries 0..10
  };
  // 255 / 7 is truncated to 36, so the brightest of seven layers is 252 and not 255.
  const Case cases[] = {
      {7, {0, 36, 72, 108, 144, 180, 216, 252, 0, 0, 0}},
      // 255 / 20 = 12 per layer, while only layers up to 10 exist.
      {20, {0, 12, 24, 36, 48, 60, 72, 84, 96, 108, 120}},
      {1, {0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    test::SlotImage image = StarfieldDemo({50, c.layersField, 0, 0, 0, 0, 0, 0});
    RunDemo(image, 1, [&](const Surface&, int, Engine& engine) {
      const Stars2D& s = engine.fx.stars2D;
      for (int layer = 1; layer <= s.layers; ++layer)
        EXPECT_EQ(s.layerColours[layer], StarGrey(c.greys[layer]))
            << c.layersField << " layers, layer " << layer;
      // Entry 0 stays black; it is the colour of the layer-0.5 stars.
      EXPECT_EQ(s.layerColours[0], 0u);
    });
  }
}

// Every pixel a 2D pixel starfield draws is the grey of its layer (or black for layer 0.5),
// and every star lies in the wrap area between the borders.
TEST(StarfieldLoad, PixelStarsShowOnlyTheirLayerGreysInsideTheArea) {
  test::SlotImage image = StarfieldDemo({1825, 7, 0, 0, 0, 0, 0, 0}, 10, kClear);
  std::set<uint32_t> colours;
  int outside = 0;
  RunDemo(image, 30, [&](const Surface& frame, int, Engine&) {
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        const uint32_t pixel = frame.row(y)[x] & 0xFFFFFF;
        if (pixel == kClear) continue;
        colours.insert(pixel);
        if (y < 48 || y > 432) ++outside;
      }
  });
  std::set<uint32_t> expected{0};
  // Layer 7 gives 252, or 0xFCFCFC. Comparing whole sets means that each of the seven greys and
  // black must appear within the 30 frames and no other colour may.
  for (uint32_t layer = 1; layer <= 7; ++layer) expected.insert(layer * 36 * 0x010101u);
  EXPECT_EQ(colours, expected);
  EXPECT_EQ(outside, 0);
}

TEST(StarfieldLoad, PicturesTakeTheScreensTransparentColour) {
  struct Case {
    int32_t mode;
    uint8_t red, green, blue;  // the screen's transparent colour; 0 keeps black
    uint32_t key;
  };
  const Case cases[] = {{0, 0, 255, 0, 0x00FF00}, {0, 0, 0, 0, 0}, {3, 255, 0, 255, 0xFF00FF}};
  for (const Case& c : cases) {
    test::SlotImage image = StarfieldDemo({50, 3, c.mode, 0, 0, 0, 0, 1});
    image.setColour(SlotId::SCR, SCRFields::transparentColour.offset, c.red, c.green, c.blue)
        .setBytes(SlotId::STA, StarField::picture, c.mode >= 2 ? DotPicture() : StripPicture());
    // Starts at 1, a value no case expects, so a callback that never ran cannot pass for the black
    // key 0.
    uint32_t key = 1;
    RunDemo(image, 1, [&](const Surface&, int, Engine& engine) {
      const FXLib& fx = engine.fx;
      const int sprite =
          c.mode >= 2 ? fx.textures[kStarfieldTexture].sprite : fx.stars2D.pictures[0].sprite;
      key = engine.renderer->spriteKey(sprite);
    });
    EXPECT_EQ(key, c.key) << c.mode;
  }
}

// Frame k of the strip shows for the stars of layer k: with green as the transparent colour
// the layer-1 stars vanish, and the layer-3 stars have no frame in a strip of three.
TEST(StarfieldLoad, PictureStarsShowTheFrameOfTheirLayer) {
  test::SlotImage image = StarfieldDemo({400, 3, 0, 0, 0, 0, 0, 1}, 10, kClear);
  image.setColour(SlotId::SCR, SCRFields::transparentColour.offset, 0, 255, 0)
      .setBytes(SlotId::STA, StarField::picture, StripPicture());
  std::set<uint32_t> colours;
  RunDemo(image, 5, [&](const Surface& frame, int, Engine&) {
    for (const uint32_t pixel : frame.pixels) colours.insert(pixel & 0xFFFFFF);
  });
  // Red comes from the stars below layer 1, which use frame 0, and blue from those of layer 2.
  EXPECT_EQ(colours, (std::set<uint32_t>{kClear, 0xFF0000, 0x0000FF}));
}

// ---- Each frame ----

// A star's motion from one frame to the next, for the stars that did not wrap.
struct Motion {
  int measured = 0;
  int wrong = 0;
};

// Stars are compared by index, so this relies on the library keeping their order. A star of layer
// 3 moves 1.5 pixels per frame; at direction 180, a quarter turn, that is 1.5 down and 0 across.
Motion CompareMotion(const std::vector<Star2D>& before, const std::vector<Star2D>& after,
                     float direction) {
  Motion motion;
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    const float dx = after[i].x - before[i].x, dy = after[i].y - before[i].y;
    // With the 4 layers used below a step is at most 2 pixels, so a change above 10 can only be a
    // jump across the area.
    if (std::abs(dx) > 10 || std::abs(dy) > 10) continue;  // wrapped
    const float s = before[i].layer * 0.5f;
    ++motion.measured;
    if (std::abs(dx - waveCos(direction) * s) > 1e-3f || std::abs(dy - wave(direction) * s) > 1e-3f)
      ++motion.wrong;
  }
  return motion;
}

TEST(StarfieldFrames, TwoDStarsMoveTheWayTheDirectionSetAFrameBeforePoints) {
  // Direction drawn in frame n: 0 in frames 1 and 2, then (n - 2) x speed.
  struct Case {
    int32_t mode;
    float speed;
    int frame;
    float drawnDirection;
  };
  const Case cases[] = {
      {0, 180, 2, 0}, {0, 180, 5, 0},       // fixed: always to the right
      {1, 180, 2, 0}, {1, 180, 3, 180},     // turning a quarter turn a frame: down,
      {1, 180, 4, 360}, {1, 180, 5, 540},   // left, up
      {1, -90, 4, -180},
  };
  for (const Case& c : cases) {
    test::SlotImage image = StarfieldDemo({200, 4, c.mode, c.speed, 0, 0, 0, 0});
    std::vector<Star2D> before, after;
    float libraryDirection = 0, engineDirection = 0;
    RunDemo(image, c.frame, [&](const Surface&, int n, Engine& engine) {
      // n counts from 0, so these are the stars after the previous frame and after the frame under
      // test; their difference is the motion of exactly that frame.
      if (n + 1 == c.frame - 1) before = engine.fx.stars2D.stars;
      if (n + 1 == c.frame) {
        after = engine.fx.stars2D.stars;
        libraryDirection = engine.fx.stars2D.direction;
        engineDirection = EffectState<Starfield>(engine).direction;
      }
    });
    const Motion motion = CompareMotion(before, after, c.drawnDirection);
    // Guards against a comparison that passes on nothing: empty or mostly wrapped lists would
    // report no wrong star.
    EXPECT_GT(motion.measured, 150) << c.mode << " frame " << c.frame;
    EXPECT_EQ(motion.wrong, 0) << c.mode << " frame " << c.frame;
    const bool turning = c.mode == 1;
    // The direction passes through two stages. At speed 180, frame 3 is drawn with 180, leaves 360
    // in the library for frame 4 and 540 in the effect for the frame after.
    EXPECT_EQ(libraryDirection, turning ? (c.frame - 1) * c.speed : 0) << c.frame;
    EXPECT_EQ(engineDirection, turning ? c.frame * c.speed : 0) << c.frame;
  }
}

TEST(StarfieldFrames, TheCloudTurnsAboutTheAxesWhoseFlagIsSetFromTheSecondFrameOn) {
  struct Case {
    int32_t rotateX, rotateY, rotateZ;
    float speed;
  };
  // Flags other than 0 count as set, whatever their value or sign: 5 and -1 turn the cloud too.
  const Case cases[] = {{1, 1, 1, 0.1f}, {0, 5, 0, 2.0f}, {-1, 0, 1, -30.0f}, {0, 0, 0, 1.0f}};
  for (const Case& c : cases) {
    test::SlotImage image =
        StarfieldDemo({100, 7, 2, c.speed, c.rotateX, c.rotateY, c.rotateZ, 0});
    const float step = c.speed / 100.0f;
    // The angles as the library advances them: nothing in frame 1, a step a frame after.
    float angleX = 0, angleY = 4.6f, angleZ = 0;
    const auto advance = [](float& angle, float axisStep) {
      // The angle is summed step by step, not computed as a product, because the checks compare
      // floats exactly and the rounding has to match.
      angle += axisStep;
      if (angle >= 6.28319f) angle = 0;
    };
    RunDemo(image, 12, [&](const Surface&, int n, Engine& engine) {
      const Stars3D& s = engine.fx.stars3D;
      EXPECT_EQ(s.stepX, c.rotateX != 0 ? step : 0);
      EXPECT_EQ(s.stepY, c.rotateY != 0 ? step : 0);
      EXPECT_EQ(s.stepZ, c.rotateZ != 0 ? step : 0);
      // Compared before the local angles advance: frame 1 must still show the starting values 0,
      // 4.6 and 0, as the steps act from the second frame on.
      EXPECT_EQ(s.angleX, angleX) << "frame " << n + 1;
      EXPECT_EQ(s.angleY, angleY) << "frame " << n + 1;
      EXPECT_EQ(s.angleZ, angleZ) << "frame " << n + 1;
      advance(angleX, s.stepX);
      advance(angleY, s.stepY);
      advance(angleZ, s.stepZ);
    });
  }
}

TEST(StarfieldFrames, CloudStarsFlyAtTheViewerByTenDepthUnitsPerLayer) {
  test::SlotImage image = StarfieldDemo({300, 3, 2, 0, 0, 0, 0, 0});
  std::vector<Star3D> before;
  int compared = 0;
  RunDemo(image, 4, [&](const Surface&, int, Engine& engine) {
    const std::vector<Star3D>& stars = engine.fx.stars3D.stars;
    for (size_t i = 0; i < before.size(); ++i) {
      // Three layers give 30 units a frame along x. A star that would pass one face of the cube is
      // put exactly on the opposite one; the distance it overshot is dropped.
      if (before[i].x - 30 < -kStarCubeHalfSide) {
        EXPECT_EQ(stars[i].x, kStarCubeHalfSide);
      } else {
        EXPECT_EQ(stars[i].x, before[i].x - 30);
      }
      EXPECT_EQ(stars[i].y, before[i].y);
      EXPECT_EQ(stars[i].z, before[i].z);
      ++compared;
    }
    before = stars;
  });
  // 300 stars over the three transitions between 4 frames; the first callback has nothing to
  // compare with.
  EXPECT_EQ(compared, 900);
}

TEST(StarfieldFrames, AStarfieldInTwoScheduleEntriesMovesTwiceAFrame) {
  test::SlotImage image = StarfieldDemo({300, 1, 1, 2.0f, 0, 0, 0, 0});
  // Schedule entries are 16 bytes apart, so this fills entry 4 with the same layer.
  image.setInt32(SlotId::RGI, kEntry3Type + 16, LayerType::Starfield)
      .setInt32(SlotId::RGI, kEntry3On + 16, 1);
  float direction = 0;
  RunDemo(image, 3, [&](const Surface&, int, Engine& engine) {
    direction = EffectState<Starfield>(engine).direction;
  });
  // Each draw of the layer adds the speed: 3 frames x 2 entries x 2.0 = 12.
  EXPECT_EQ(direction, 12.0f);
}

TEST(StarfieldFrames, AnEmptyOrFailedStarfieldDrawsNothing) {
  struct Case {
    const char* name;
    StarfieldSettings settings;
    bool undecodablePicture;
  };
  const Case cases[] = {
      {"no stars", {0, 7, 2, 0.1f, 1, 1, 1, 0}, false},
      {"negative count", {-5, 7, 0, 0, 0, 0, 0, 0}, false},
      {"2D picture that does not decode", {500, 3, 0, 0, 0, 0, 0, 1}, true},
      {"3D picture that does not decode", {500, 3, 2, 0, 0, 0, 0, 1}, true},
  };
  for (const Case& c : cases) {
    test::SlotImage image = StarfieldDemo(c.settings, 0, kClear);
    // These bytes begin with the "BM" mark of a bitmap but are too short for a header, so decoding
    // fails.
    if (c.undecodablePicture) image.setBytes(SlotId::STA, StarField::picture, {'B', 'M', 1, 2});
    int drawn = 0;
    RunDemo(image, 3, [&](const Surface& frame, int, Engine&) {
      for (const uint32_t pixel : frame.pixels) drawn += (pixel & 0xFFFFFF) != kClear;
    });
    EXPECT_EQ(drawn, 0) << c.name;
  }
}

TEST(StarfieldFrames, SettingsAtTheEdgesOfTheirRangeRunSafely) {
  constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  const float kNan = std::nanf(""), kInf = INFINITY;
  struct Case {
    StarfieldSettings settings;
    size_t stars;  // 2D or 3D, as the mode says
  };
  // Mode INT32_MIN falls to the 2D family and INT32_MAX to the 3D one. Layers, speed and flags at
  // their extremes must not change the number of stars.
  const Case cases[] = {
      {{kMax, 7, 2, 0.1f, 1, 1, 1, 0}, size_t{kMaxStars}},  // the count is capped
      {{200, kMin, 2, kNan, 1, 1, 1, 0}, 200},               // flying away at full speed
      {{200, kMax, 7, kInf, 1, 1, 1, 0}, 200},
      {{200, kMin, 1, kNan, 0, 0, 0, 0}, 200},               // one layer, no direction
      {{200, kMax, 1, -kInf, 0, 0, 0, 0}, 200},
      {{200, 3, kMin, 1e30f, 0, 0, 0, 0}, 200},
      {{200, 3, kMax, -1e30f, kMin, kMax, -1, 0}, 200},
  };
  for (const Case& c : cases) {
    test::SlotImage image = StarfieldDemo(c.settings, 100);  // borders meet: no area left
    size_t stars = 0;
    RunDemo(image, 3, [&](const Surface&, int, Engine& engine) {
      // One family is empty in each run, so the sum is the count of the one that was built.
      stars = engine.fx.stars2D.stars.size() + engine.fx.stars3D.stars.size();
    });
    EXPECT_EQ(stars, c.stars) << c.settings.layers << " " << c.settings.mode;
  }
}

// ---- Golden frames ----

TEST(StarfieldGolden, ShippedCloudAtFrames1And100) {
  test::SlotImage image = StarfieldDemo(kShipped);
  // Both pictures come from one run, so frame 100 has the same seeded stars as frame 1.
  std::map<int, Surface> frames = FramesOf(image, {1, 100});
  ExpectMatchesGolden(frames[1], "starfield-demo-frame1");
  ExpectMatchesGolden(frames[100], "starfield-demo-frame100");
}

TEST(StarfieldGolden, LayeredStarsThroughTheEngine) {
  struct Case {
    const char* golden;
    StarfieldSettings settings;
  };
  const Case cases[] = {
      {"starfield-engine-2d-mode0", {1825, 7, 0, 0, 0, 0, 0, 0}},
      // 0.5 units a frame: an eighth of a turn over the 90 frames.
      {"starfield-engine-2d-mode1", {1825, 7, 1, 1.0f, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    test::SlotImage image = StarfieldDemo(c.settings, 10, kClear);
    // The map is a temporary, and the surface taken from it lives until the comparison ends.
    ExpectMatchesGolden(FramesOf(image, {90})[90], c.golden);
  }
}

TEST(StarfieldGolden, TexturedCloudThroughTheEngine) {
  test::SlotImage image = StarfieldDemo({1825, 7, 2, 0.1f, 0, 1, 1, 1}, 10);
  image.setBytes(SlotId::STA, StarField::picture, DotPicture());
  ExpectMatchesGolden(FramesOf(image, {60})[60], "starfield-engine-3d-textured");
}

// ---- Fonts ----

TEST(FontLoad, EachFontIsLoadedWhenAnEffectThatDrawsFromTheTableNeedsIt) {
  struct Case {
    bool pagesOn;
    int32_t pageFontSize;
    bool sine1, sine2;
    bool font8, font16, font32;
  };
  // Page font sizes 0, 1 and 2 mean the 8, 16 and 32 pixel fonts; the first scroller needs 16 and
  // the second 32. The needs are joined, so in the last case pages and scroller share font 16.
  const Case cases[] = {
      {false, 0, false, false, false, false, false},  // nothing needs a table font
      {true, 0, false, false, true, false, false},
      {true, 1, false, false, false, true, false},
      {true, 2, false, false, false, false, true},
      {true, 3, false, false, false, false, false},   // a size the fonts do not have
      {false, 1, true, false, false, true, false},    // the setting counts only with pages on
      {false, 0, false, true, false, false, true},
      {true, 0, true, true, true, true, true},
      {true, 1, true, false, false, true, false},
  };
  for (const Case& c : cases) {
    test::SlotImage image = test::MinimalDemo();
    image.setInt32(SlotId::DAT, kTextPagesSwitch, c.pagesOn)
        .setInt32(SlotId::DAT, kSineScroller1Switch, c.sine1)
        .setInt32(SlotId::DAT, kSineScroller2Switch, c.sine2)
        .setInt32(SlotId::PGE, PGEFields::fontSize.offset, c.pageFontSize)
        .setText(SlotId::PGE, PGEFields::text.offset, "FONTS\r\n", 16)
        .setBytes(SlotId::F08, 0, test::ColourCellFontPicture(8), true)
        .setBytes(SlotId::F16, 0, test::ColourCellFontPicture(16), true)
        .setBytes(SlotId::F32, 0, test::ColourCellFontPicture(32), true);
    // -1 marks a height never read, since 0 is the expected value for a font that was not loaded.
    int heights[3] = {-1, -1, -1};
    RunDemo(image, 1, [&](const Surface&, int, Engine& engine) {
      const FontTables& fonts = engine.fx.fonts;
      heights[0] = engine.renderer->spriteHeight(fonts.font8[0]);
      heights[1] = engine.renderer->spriteHeight(fonts.font16[0]);
      heights[2] = engine.renderer->spriteHeight(fonts.font32[0]);
    });
    const std::string name = "pages " + std::to_string(c.pagesOn) + " size " +
                             std::to_string(c.pageFontSize) + " sine " + std::to_string(c.sine1) +
                             std::to_string(c.sine2);
    // Each table holds the picture of its own slot: 1, 3 and 6 rows of cells.
    EXPECT_EQ(heights[0], c.font8 ? 8 : 0) << name;
    // Three rows of 16 pixels make 48 and six rows of 32 make 192.
    EXPECT_EQ(heights[1], c.font16 ? 48 : 0) << name;
    EXPECT_EQ(heights[2], c.font32 ? 192 : 0) << name;
  }
}

}  // namespace
}  // namespace brontavel
