// The textured object through the whole player: load in the load order, draw at its layer in
// the frame's 3D pass, free at shutdown; frames checked at probe pixels and against golden
// pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "display/screen.h"
#include "core/slot_fields.h"
#include "effects/3d/textured_object.h"
#include "loop/effect_table.h"
#include "loop/engine.h"
#include "loop/frame_loop.h"
#include "loop/layers.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/scripted_setup_dialog.h"
#include "platform/picture.h"
#include "player/run.h"
#include "support/golden.h"
#include "support/headless_run.h"
#include "support/slot_image.h"

namespace brontavel {
namespace {

namespace Field {
// Byte offsets into the R3D slot. The settings lie four bytes apart, some read as integers and
// some as floats, so a test must pick the setter that fits the field; the bytes of the picture
// follow the last setting.
constexpr size_t type = 0, cull = 4, transparent = 8, borderViewport = 12, fogStart = 16,
                 fogRange = 20, x = 24, y = 28, z = 32, spinX = 36, spinY = 40, spinZ = 44,
                 scrollU = 48, scrollV = 52, turn = 56, angleX = 60, angleY = 64, angleZ = 68,
                 picture = 72;
}
// Offsets into the DAT slot, not R3D, so kFadeSwitch does not clash with Field::picture although
// both are 72.
constexpr size_t kFadeSwitch = 72, kTexturedObjectSwitch = 76;

// Must equal the clear colour that TexturedDemo writes into the SCR slot, because CoverageOf takes
// any other colour for something drawn.
constexpr uint32_t kClear = 0x102030;
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;
// The plane's corners (model z = 1) reach the edges of the viewport at this Z, and halfway
// to them at kHalfwayZ.
constexpr float kFillZ = 1.4142135f, kHalfwayZ = 3.828427f;
// Here it covers an eighth of the band's width and height: x 280..360, y 216..264.
constexpr float kEighthZ = 18.313708f;

// Paints the pixels through the callback and encodes them as a BMP, so the texture reaches the
// effect as file bytes that it has to decode, as in a real slot.
std::vector<uint8_t> Picture(int width, int height,
                             const std::function<uint32_t(int, int)>& colour) {
  Surface picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.row(y)[x] = colour(x, y);
  return EncodeBmp(picture);
}

std::vector<uint8_t> Solid(uint32_t colour) {
  return Picture(16, 16, [=](int, int) { return colour; });
}
// Left half of the picture `left`, right half `right`.
std::vector<uint8_t> LeftRight(uint32_t left, uint32_t right) {
  return Picture(16, 16, [=](int x, int) { return x < 8 ? left : right; });
}
// Rows 0 to 7 take the first colour and rows 8 to 15 the second, so a vertical scroll of half a
// texture swaps the two.
std::vector<uint8_t> TopBottom(uint32_t top, uint32_t bottom) {
  return Picture(16, 16, [=](int, int y) { return y < 8 ? top : bottom; });
}
// A gradient checkerboard with a light frame, so that turns and mirrors show.
std::vector<uint8_t> Pattern() {
  return Picture(64, 48, [](int x, int y) -> uint32_t {
    // The frame is three pixels wide on each side: x 0..2 and 61..63, y 0..2 and 45..47.
    if (x < 3 || y < 3 || x > 60 || y > 44) return 0xF0F0E0;
    // Inside the frame x * 4 is at most 240 and y * 5 at most 220, so neither runs over into the
    // next channel. At (8, 8) the cell sum is 2, which is even, and the colour is 0x202820.
    if (((x / 8) + (y / 8)) % 2 == 0)
      return 0x202020 | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8;
    return 0x30A0C0;
  });
}

// A 640 x 480 window with 48-pixel borders showing only the textured object, with its border
// viewport on and the given object type, position and picture.
test::SlotImage TexturedDemo(int32_t type, float z, const std::vector<uint8_t>& picture) {
  test::SlotImage image = test::MinimalDemo();
  // Ten percent of the 480 rows makes the 48-pixel borders, which leaves the band of rows 48 to
  // 431 that the probe points below rely on.
  image.setInt32(SlotId::SCR, SCRFields::borderPercent.offset, 10)
      .setColour(SlotId::SCR, SCRFields::clearColour.offset, 0x10, 0x20, 0x30)
      .setInt32(SlotId::DAT, kTexturedObjectSwitch, 1)
      .setInt32(SlotId::RGI, 4, 4)
      .setInt32(SlotId::RGI, 16, LayerType::TexturedObject)
      .setInt32(SlotId::RGI, 20, 1)
      .setInt32(SlotId::R3D, Field::type, type)
      .setInt32(SlotId::R3D, Field::cull, 1)
      .setInt32(SlotId::R3D, Field::borderViewport, 1)
      .setFloat(SlotId::R3D, Field::z, z)
      .setBytes(SlotId::R3D, Field::picture, picture);
  return image;
}

using FrameCheck = std::function<void(const Surface& frame, int frameNumber, Engine& engine)>;

// The run of the player, with the phases taken one by one so that a test can say whether a
// 3D pass was opened during the load before this effect.
void RunDemo(test::SlotImage& image, int frames, const FrameCheck& check,
             bool passOpenedBefore = false,
             const std::function<void(Engine&)>& afterShutdown = {}) {
  // Declared before the engine that is built on it, so it is destroyed after the engine.
  HeadlessBackend backend;
  Engine engine(image.data(), backend);
  engine.frameLimit = frames;
  engine.openRunTarget = false;
  // The sink hands the engine on with the frame, so a check can look at the effect's state while
  // the run is still going.
  backend.setFrameSink([&](const Surface& frame, int n) { check(frame, n, engine); });
  ScriptedSetupDialog dialog({{DialogAction::Start}});
  InitialisePlatform(engine);
  // ASSERT_EQ can only stand in a function returning void, which is why frames leave RunDemo
  // through the callback and not as a result.
  ASSERT_EQ(StartUp(engine, dialog), StartOutcome::Started);
  // Has to be set between StartUp and LoadEffects, since the load acts on it: when it is true the
  // effect runs without a depth buffer and the triangles cover each other in mesh order.
  engine.controls.passOpenedDuringLoad = passOpenedBefore;
  LoadEffects(engine);
  RunFrameLoop(engine);
  Shutdown(engine);
  // Runs between Shutdown and ReleasePlatform, because the callback still asks the renderer what
  // the effect has left behind.
  if (afterShutdown) afterShutdown(engine);
  ReleasePlatform(engine);
}

// Each frame overwrites the one before, so the result is frame number frames - 1, counted from 0.
Surface LastFrame(test::SlotImage& image, int frames, bool passOpenedBefore = false) {
  Surface last;
  RunDemo(
      image, frames, [&](const Surface& frame, int, Engine&) { last = frame; }, passOpenedBefore);
  return last;
}

uint32_t At(const Surface& frame, int x, int y) { return frame.row(y)[x]; }

// The bounds start out inverted so that the first covered pixel sets all four. With nothing
// covered they stay that way and pixels is 0, so test pixels before relying on the bounds.
struct Coverage {
  int64_t pixels = 0;
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom exclusive
  double centreX = 0, centreY = 0;
};

// Where the frame shows anything but the clear colour.
Coverage CoverageOf(const Surface& frame) {
  Coverage c;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      if (At(frame, x, y) == kClear) continue;
      ++c.pixels;
      c.left = std::min(c.left, x), c.right = std::max(c.right, x + 1);
      c.top = std::min(c.top, y), c.bottom = std::max(c.bottom, y + 1);
      // Sums pixel centres, not pixel corners: a single pixel at x = 10 has its centre at 10.5,
      // the middle of its bounds 10 and 11.
      c.centreX += x + 0.5, c.centreY += y + 0.5;
    }
  // With no covered pixel the division is skipped and the centre stays at (0, 0).
  if (c.pixels > 0) c.centreX /= c.pixels, c.centreY /= c.pixels;
  return c;
}

// Compares the three colour bytes and leaves out the top byte. 0xFF0000 against 0xFE0003 gives 3,
// the larger of the differences 1 and 3. The loop runs over a's pixels, so both frames must have
// the same size.
int MaxChannelDifference(const Surface& a, const Surface& b) {
  int largest = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    for (int shift = 0; shift < 24; shift += 8)
      largest = std::max(largest, std::abs(int((a.pixels[i] >> shift) & 255) -
                                           int((b.pixels[i] >> shift) & 255)));
  return largest;
}

// A corner at model z = 1 lands at 2.4142135 / (z + 1) of the way from the centre to the edge. For
// kHalfwayZ that is 2.4142 / 4.8284 = 0.5, so x spans 320 - 160 to 320 + 160 and y spans 240 - 96
// to 240 + 96.
TEST(TexturedObject, ProjectsIntoTheBandBetweenTheBorders) {
  struct Case {
    float z;
    int left, top, right, bottom;
  };
  // B = 48: normalised (0, 0) at (320, 240), the square -1..1 over x 0..640 and y 48..432.
  for (const Case& c : {Case{kFillZ, 0, 48, 640, 432}, Case{kHalfwayZ, 160, 144, 480, 336}}) {
    SCOPED_TRACE(c.z);
    test::SlotImage image = TexturedDemo(kObjectPlane, c.z, Solid(0xC08040));
    const Surface frame = LastFrame(image, 1);
    const Coverage covered = CoverageOf(frame);
    EXPECT_EQ(covered.left, c.left);
    EXPECT_EQ(covered.top, c.top);
    EXPECT_EQ(covered.right, c.right);
    EXPECT_EQ(covered.bottom, c.bottom);
    // The bounds alone would also fit a plane with holes or a missing triangle; a pixel count
    // equal to the box area rules that out.
    EXPECT_EQ(covered.pixels, int64_t{c.right - c.left} * (c.bottom - c.top));
    EXPECT_EQ(At(frame, 320, 240), 0xC08040u);
  }
}

TEST(TexturedObject, BorderViewportConfinesEvery3DSpriteToTheBand) {
  // The fade overlay, a 3D sprite over the whole screen, darkens the first frames.
  for (int32_t borderViewport : {0, 1}) {
    SCOPED_TRACE(borderViewport);
    // A type one past the floor draws no object, so any change from the clear colour comes from
    // the fade overlay.
    test::SlotImage image = TexturedDemo(kObjectFloor + 1, kFillZ, Solid(kRed));
    image.setInt32(SlotId::DAT, kFadeSwitch, 1)
        .setInt32(SlotId::R3D, Field::borderViewport, borderViewport);
    const Surface frame = LastFrame(image, 3);
    EXPECT_NE(At(frame, 10, 240), kClear);
    // Rows 47 and 432 are the nearest rows outside the band. They must keep the clear colour
    // exactly when the border viewport is on, so one comparison serves both passes of the loop.
    EXPECT_EQ(At(frame, 10, 47) == kClear, borderViewport != 0);
    EXPECT_EQ(At(frame, 10, 432) == kClear, borderViewport != 0);
  }
}

TEST(TexturedObject, TextureColoursAndTransparentColour) {
  struct Case {
    const char* name;
    std::vector<uint8_t> picture;
    uint32_t transparent;  // slot encoding
    uint32_t screenLeft, screenRight;
  };
  // The plane shows the picture mirrored: its first corner, the texture's top-left, lies at +x.
  const Case cases[] = {
      {"two colours", LeftRight(kRed, kBlue), 0, kBlue, kRed},
      {"red left out", LeftRight(kRed, kBlue), 255, kBlue, kClear},
      {"black is drawn without a transparent colour", LeftRight(0, kBlue), 0, kBlue, 0},
      {"undecodable picture stays blank", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::SlotImage image = TexturedDemo(kObjectPlane, kFillZ, c.picture);
    // The slot holds red in its lowest byte, so 255 means pure red here, while the same red in a
    // frame pixel is 0xFF0000.
    image.setInt32(SlotId::R3D, Field::transparent, static_cast<int32_t>(c.transparent));
    const Surface frame = LastFrame(image, 1);
    // The probes sit in the middle of each half of the plane, well away from the seam where the
    // two colours may blend. The undecodable picture must give black here, not the clear colour:
    // the plane is still drawn.
    EXPECT_EQ(At(frame, 160, 240), c.screenLeft);
    EXPECT_EQ(At(frame, 480, 240), c.screenRight);
  }
}

TEST(TexturedObject, ObjectTypesOutsideTheFourDrawNothing) {
  for (int32_t type : {-1, 4, 1000}) {
    SCOPED_TRACE(type);
    // At kFillZ a plane would cover the whole band, so an object drawn by mistake could not go
    // unnoticed.
    test::SlotImage image = TexturedDemo(type, kFillZ, Solid(kRed));
    EXPECT_EQ(CoverageOf(LastFrame(image, 2)).pixels, 0);
  }
}

TEST(TexturedObject, NonFiniteSettingsDrawNothing) {
  const float nan = std::nanf(""), infinity = INFINITY;
  const std::pair<size_t, float> cases[] = {{Field::scrollV, nan}, {Field::scrollU, infinity},
                                            {Field::turn, infinity}, {Field::z, nan},
                                            {Field::spinX, nan},     {Field::angleY, infinity}};
  // The bad value goes into one field at a time, over a cube that is otherwise drawable, so each
  // field has to stop the drawing by itself.
  for (const auto& [field, value] : cases) {
    SCOPED_TRACE(field);
    test::SlotImage image = TexturedDemo(kObjectCube, 5, Solid(kRed));
    image.setFloat(SlotId::R3D, field, value);
    EXPECT_EQ(CoverageOf(LastFrame(image, 2)).pixels, 0);
  }
}

TEST(TexturedObject, UnknownCullModesDrawEveryTriangle) {
  // In mesh order, without a depth buffer, so that every dropped triangle shows.
  auto pyramid = [](int32_t cull) {
    test::SlotImage image = TexturedDemo(kObjectPyramid, 4.5f, Pattern());
    image.setInt32(SlotId::R3D, Field::cull, cull)
        .setFloat(SlotId::R3D, Field::angleX, 0.5f)
        .setFloat(SlotId::R3D, Field::angleY, 0.7f);
    return LastFrame(image, 1, true);
  };
  const Surface everyTriangle = pyramid(1);
  for (int32_t cull : {0, 4, -3}) {
    SCOPED_TRACE(cull);
    EXPECT_EQ(pyramid(cull).pixels, everyTriangle.pixels);
  }
  // Modes 2 and 3 must change the picture; without this, the equalities above would also hold if
  // the cull setting were ignored altogether.
  EXPECT_NE(pyramid(2).pixels, everyTriangle.pixels);
  EXPECT_NE(pyramid(3).pixels, everyTriangle.pixels);
}

TEST(TexturedObject, CubeFacesWithAndWithoutDepthBuffer) {
  struct Case {
    const char* name;
    bool passOpenedBefore;
    float angleY;
    uint32_t leftOfCentre;
  };
  // Seen head-on, the point left of the centre lies on the near and the far face. The near
  // face shows the texture's red half there, the far face its blue half; turned half round,
  // the far face of the mesh order comes last.
  const Case cases[] = {
      {"depth buffer, near face drawn last", false, 0, kRed},
      {"depth buffer, near face drawn first", false, 3.14159265f, kRed},
      {"mesh order, near face drawn last", true, 0, kRed},
      {"mesh order, far face drawn last", true, 3.14159265f, kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::SlotImage image = TexturedDemo(kObjectCube, 5, LeftRight(kRed, kBlue));
    image.setFloat(SlotId::R3D, Field::angleY, c.angleY);
    // With the depth buffer the near face wins in either mesh order, so both cases expect red.
    // Without it the last face drawn wins, and the half turn changes the result to blue.
    EXPECT_EQ(At(LastFrame(image, 1, c.passOpenedBefore), 260, 240), c.leftOfCentre);
  }
}

TEST(TexturedObject, ShutdownReleasesTheDepthBufferAndTexture) {
  for (bool passOpenedBefore : {false, true}) {
    SCOPED_TRACE(passOpenedBefore);
    test::SlotImage image = TexturedDemo(kObjectCube, 5, Solid(kRed));
    int texture = kNoObjectNumber;
    RunDemo(
        image, 1,
        [&](const Surface&, int, Engine& engine) {
          // The number is kept from inside the frame, while the texture exists, so that it can be
          // looked up again after the shutdown.
          texture = EffectState<TexturedObject>(engine).texture;
          EXPECT_EQ(engine.renderer->hasDepthBuffer(), !passOpenedBefore);
        },
        passOpenedBefore,
        [&](Engine& engine) {
          EXPECT_FALSE(engine.renderer->hasDepthBuffer());
          EXPECT_FALSE(engine.renderer->isSprite(texture));
          EXPECT_TRUE(EffectState<TexturedObject>(engine).mesh.empty());
        });
    // Shows that the frame callback ran and a texture had been made; otherwise the check that it
    // is gone would prove nothing.
    EXPECT_NE(texture, kNoObjectNumber);
  }
}

TEST(TexturedObject, ScrollOfOneHundredthRepeatsAfterOneHundredFrames) {
  test::SlotImage image = TexturedDemo(kObjectPlane, kEighthZ, TopBottom(kRed, kBlue));
  image.setFloat(SlotId::R3D, Field::scrollV, 0.01f);
  std::vector<Surface> kept(3);
  RunDemo(image, 101, [&](const Surface& frame, int n, Engine&) {
    // Keeps frames 0, 50 and 100 as entries 0, 1 and 2, which is why the run needs 101 frames.
    if (n % 50 == 0) kept[n / 50] = frame;
  });
  // Rows a quarter and three quarters down the plane.
  EXPECT_EQ(At(kept[0], 320, 228), kRed);
  EXPECT_EQ(At(kept[0], 320, 252), kBlue);
  // Fifty steps of 0.01 shift the texture by half its height, so the colours trade places. The
  // probes are 12 and 36 rows into the 48 rows that start at 216.
  EXPECT_EQ(At(kept[1], 320, 228), kBlue);
  EXPECT_EQ(At(kept[1], 320, 252), kRed);
  // As a float 0.01 is not exactly a hundredth, so a hundred steps need not add up to a whole
  // texture; a small difference per channel is allowed.
  EXPECT_LE(MaxChannelDifference(kept[0], kept[2]), 2);
}

TEST(TexturedObject, TextureTurnsAboutItsTopLeftCorner) {
  // A quarter turn: u' = -v, v' = u, so the left-right split becomes top-bottom.
  test::SlotImage image = TexturedDemo(kObjectPlane, kFillZ, LeftRight(kRed, kBlue));
  image.setFloat(SlotId::R3D, Field::turn, 1.5707964f);
  const Surface frame = LastFrame(image, 1);
  for (int x : {100, 320, 540}) {
    // Row 144 is a quarter down the band: v = 0.25 gives u' = -0.25, which wraps to 0.75, in the
    // blue half. Row 336 has v = 0.75, which wraps to 0.25, in the red half. Three columns with
    // the same result show that the split no longer depends on x.
    EXPECT_EQ(At(frame, x, 144), kBlue);
    EXPECT_EQ(At(frame, x, 336), kRed);
  }
}

TEST(TexturedObject, ScrollReplacesTheTurn) {
  auto frames = [](float turn) {
    test::SlotImage image = TexturedDemo(kObjectPlane, kHalfwayZ, Pattern());
    image.setFloat(SlotId::R3D, Field::scrollU, 0.03f)
        .setFloat(SlotId::R3D, Field::scrollV, 0.05f)
        .setFloat(SlotId::R3D, Field::turn, turn);
    std::vector<Surface> all;
    RunDemo(image, 3, [&](const Surface& frame, int, Engine&) { all.push_back(frame); });
    return all;
  };
  const std::vector<Surface> scrollOnly = frames(0), both = frames(0.3f);
  // Stops the test if frames are missing, as the loop below would pass on an empty list.
  ASSERT_EQ(both.size(), 3u);
  for (size_t i = 0; i < both.size(); ++i) EXPECT_EQ(both[i].pixels, scrollOnly[i].pixels);
}

TEST(TexturedObject, DefaultPlaneSwingsAboutItsOrigin) {
  test::SlotImage image = TexturedDemo(kObjectPlane, 8.5f, Picture(292, 102, [](int, int) {
                                         return 0xFFFFFFu;
                                       }));
  image.setFloat(SlotId::R3D, Field::y, 1.5f)
      .setFloat(SlotId::R3D, Field::spinX, 0.01f)
      .setFloat(SlotId::R3D, Field::spinY, 0.015f)
      .setFloat(SlotId::R3D, Field::spinZ, 0.02f);
  // The plane's centre, model (0, 0, 1), turned about Y and then X and moved to the origin.
  auto expectedCentre = [](int frame) {
    // The angles advance before the frame is drawn, so frame 0 already shows one step. The Z spin
    // does not appear because a turn about Z leaves the centre (0, 0, 1) in place.
    const double a = 0.01 * (frame + 1), b = 0.015 * (frame + 1);
    const double x = std::sin(b), y = 1.5 - std::cos(b) * std::sin(a),
                 z = 8.5 + std::cos(b) * std::cos(a);
    // Maps -1..1 onto the 640 columns and the 384 rows of the band, with y pointing up. In frame
    // 0, x is about 0.015, y 1.49 and z 9.5, which puts the centre near (321, 167).
    return std::pair{320 * (1 + 2.4142135 * x / z), 48 + 192 * (1 - 2.4142135 * y / z)};
  };
  int checked = 0;
  RunDemo(image, 151, [&](const Surface& frame, int n, Engine&) {
    if (n != 0 && n != 52 && n != 150) return;
    SCOPED_TRACE(n);
    const Coverage covered = CoverageOf(frame);
    const auto [x, y] = expectedCentre(n);
    // In perspective the near part of a tilted plane covers more pixels than the far part, so the
    // mean of the covered pixels is not quite the projected centre; hence the wide tolerance.
    EXPECT_NEAR(covered.centreX, x, 10);
    EXPECT_NEAR(covered.centreY, y, 10);
    ++checked;
  });
  // The checks sit in a callback that skips most frames, so the count makes sure that all three
  // frames arrived.
  EXPECT_EQ(checked, 3);
}

TEST(TexturedObject, FloorKeepsItsTiltWhileItsAnglesRun) {
  auto floor = [](float spin) {
    test::SlotImage image = TexturedDemo(kObjectFloor, 2.5f, Pattern());
    image.setFloat(SlotId::R3D, Field::x, 1.3f)
        .setFloat(SlotId::R3D, Field::spinX, spin)
        .setFloat(SlotId::R3D, Field::spinY, spin)
        .setFloat(SlotId::R3D, Field::spinZ, spin);
    return LastFrame(image, 3);
  };
  const Surface still = floor(0);
  // Two empty frames would also be equal, so the floor has to be seen before the comparison means
  // anything.
  EXPECT_GT(CoverageOf(still).pixels, 0);
  EXPECT_EQ(floor(0.4f).pixels, still.pixels);
}

TEST(TexturedObject, GoldenFrames) {
  struct Case {
    const char* name;
    int32_t type;
    float z;
    int frames;
    std::function<void(test::SlotImage&)> settings;
  };
  // The cube turns from its starting angles to (0.7, 1.0, 0.2) in two frames.
  auto turningCube = [](test::SlotImage& image) {
    // Two steps are added by the second frame: 0.69 + 2 * 0.005 = 0.70, 0.98 + 2 * 0.01 = 1.00 and
    // 0.195 + 2 * 0.0025 = 0.20. A changed spin, start or frame count changes the pose in the
    // golden picture.
    image.setFloat(SlotId::R3D, Field::angleX, 0.69f)
        .setFloat(SlotId::R3D, Field::angleY, 0.98f)
        .setFloat(SlotId::R3D, Field::angleZ, 0.195f)
        .setFloat(SlotId::R3D, Field::spinX, 0.005f)
        .setFloat(SlotId::R3D, Field::spinY, 0.01f)
        .setFloat(SlotId::R3D, Field::spinZ, 0.0025f);
  };
  const Case cases[] = {
      {"textured-cube", kObjectCube, 5, 2, turningCube},
      {"textured-pyramid-cull2", kObjectPyramid, 4.5f, 1,
       [](test::SlotImage& image) {
         image.setInt32(SlotId::R3D, Field::cull, 2)
             .setFloat(SlotId::R3D, Field::angleX, 0.5f)
             .setFloat(SlotId::R3D, Field::angleY, 0.7f);
       }},
      {"textured-pyramid-cull3", kObjectPyramid, 4.5f, 1,
       [](test::SlotImage& image) {
         image.setInt32(SlotId::R3D, Field::cull, 3)
             .setFloat(SlotId::R3D, Field::angleX, 0.5f)
             .setFloat(SlotId::R3D, Field::angleY, 0.7f);
       }},
      {"textured-floor-scroll", kObjectFloor, 2.5f, 3,
       [](test::SlotImage& image) {
         image.setFloat(SlotId::R3D, Field::x, 1.3f)
             .setFloat(SlotId::R3D, Field::y, 0.3f)
             .setFloat(SlotId::R3D, Field::spinY, 0.5f)
             .setFloat(SlotId::R3D, Field::scrollU, 0.05f)
             .setFloat(SlotId::R3D, Field::scrollV, 0.2f);
       }},
      {"textured-cube-fog", kObjectCube, 5, 2,
       [&](test::SlotImage& image) {
         turningCube(image);
         // Uses the same pose, distance and frame count as textured-cube, so the two golden
         // pictures differ in the fog settings alone.
         image.setInt32(SlotId::R3D, Field::fogStart, 3).setInt32(SlotId::R3D, Field::fogRange, 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::SlotImage image = TexturedDemo(c.type, c.z, Pattern());
    // Applied after TexturedDemo so that a case can override its defaults, such as the cull mode
    // 1.
    c.settings(image);
    ExpectMatchesGolden(LastFrame(image, c.frames), c.name);
  }
}

}  // namespace
}  // namespace brontavel
