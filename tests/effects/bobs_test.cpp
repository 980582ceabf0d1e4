// The 3D bobs: the description reader and its clamps, the drawn sizes by depth, the centre
// offsets, the window and full-screen centres, opacity, the back-to-front order, and a golden
// frame of a group with several pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/3d/bobs.h"
#include "fxlib/bobs.h"
#include "platform/picture.h"
#include "support/effect_fixture.h"
#include "support/golden.h"

namespace brontavel {
namespace {

// The first two are byte offsets in the Bobs3DO slot, right after the nine settings below. The
// third is the distance between pictures in Bobs3DB: image k starts at k * 10240, so a longer test
// picture would run into the next.
constexpr size_t kDescription = 40, kLength = 36, kPictureBytes = 10240;
namespace Field {
constexpr size_t x = 0, y = 4, z = 8, spinZ = 12, spinY = 16, spinX = 20, swingX = 24,
                 swingY = 28, swingZ = 32;
}

// The reader gets the start and end of the bytes, so it needs no terminator. The result is a copy,
// as fx ends with this function.
std::vector<BobRecord> BobsOf(const std::string& text) {
  FXLib fx;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  LoadBobDescription(fx, bytes, bytes + text.size());
  return fx.bobs;
}

TEST(BobDescription, KeysInAnyCaseAndTheAnimationClamps) {
  const std::vector<BobRecord> bobs = BobsOf(
      "FX   = 3DBobs\nName = test\n"
      "Data 1,2,3,4,5,6\n"
      "data -10, +20 ,30.7,0,9,0\n"
      "DATA 0,0,0,0,0,0\n"
      "dat 9,9,9,9,9,9\n"
      "AnimZ 0,10,5,-5,0\n"
      "ANIMX 0,10,5,800,0\n"
      "animy 0,10,5,100,2\n"
      "AnimZ 1,10,5,500,1\n"
      "AnimX 1,10,5,300,1\n"
      "AnimY 1,0,5,400,2\n"
      "AnimZ 7,30,2,10,0\n");  // past the list: the last bob
  // Four lines look like bobs but "dat" is not the key, so three are made. The second line shows
  // what a number may look like: spaces around it, a plus sign, and a fraction that is cut off,
  // 30.7 to 30.
  ASSERT_EQ(bobs.size(), 3u);
  EXPECT_EQ(bobs[0].index, 0);
  EXPECT_EQ(bobs[0].x, 1);
  EXPECT_EQ(bobs[0].image, 4);
  EXPECT_EQ(bobs[0].size, 5);
  EXPECT_EQ(bobs[0].transparency, 6);
  EXPECT_EQ(bobs[1].index, 1);
  EXPECT_EQ(bobs[1].x, -10);
  EXPECT_EQ(bobs[1].y, 20);
  EXPECT_EQ(bobs[1].z, 30);

  struct Case {
    const AnimRecord& anim;
    int32_t on, start;
  };
  // The limits on the start depend on the last number of the line. With 0 it is held to 0..720, so
  // -5 becomes 0 and 800 becomes 720. With 1, 500 drops to 320 while 300 stands; with 2, 100 rises
  // to 320 while 400 stands. An amplitude of 0 leaves the animation off.
  const Case cases[] = {
      {bobs[0].animZ, 1, 0},    {bobs[0].animX, 1, 720},  {bobs[0].animY, 1, 320},
      {bobs[1].animZ, 1, 320},  {bobs[1].animX, 1, 300},  {bobs[1].animY, 0, 400},
      {bobs[2].animZ, 1, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.anim.on, c.on);
    EXPECT_EQ(c.anim.start, c.start);
    EXPECT_EQ(c.anim.phase, static_cast<float>(c.start));
  }
  EXPECT_EQ(bobs[2].animZ.amplitude, 30);
  EXPECT_EQ(bobs[2].animZ.step, 2.0f);
}

TEST(BobDescription, AnimLinesNamingNoBobAreHarmless) {
  EXPECT_TRUE(BobsOf("AnimZ 0,10,5,0,0\nAnimX -1,10,5,0,0\n").empty());
  // A negative index is dropped, unlike one past the end of the list, which goes to the last bob.
  const std::vector<BobRecord> bobs = BobsOf("Data 0,0,0,0,8,0\nAnimX -1,10,5,0,0\n");
  ASSERT_EQ(bobs.size(), 1u);
  EXPECT_EQ(bobs[0].animX.on, 0);
}

TEST(BobSizes, ShrinkWithDepth) {
  struct Case {
    float z;
    int32_t baseSize, side;
  };
  // The rows fit a scale of (1040 - z) / 8, rounded up and held to 0..255; the side is base size *
  // scale / 145, rounded. At -697 the scale is 218 and 218 / 145 rounds to 2, while at -696 it is
  // 217 and the side drops to 1.
  const Case cases[] = {
      {-1000, 145, 255}, {-1000, 29, 51},  // 255 / 145 of the base size
      {0, 145, 130},     {0, 29, 26},      // 130 / 145
      {1040, 145, 0},    {1100, 145, 0},   // gone
      {-697, 1, 2},      {-696, 1, 1},     // a base size of 1 shows only near the eye
      {-3000, 10, 18},                     // the scale stops at 255
  };
  for (const Case& c : cases) EXPECT_EQ(BobDrawnSize(c.z, c.baseSize), c.side) << c.z;
}

TEST(BobCentre, SwingingDepthRunsAround200) {
  BobGroupState group;
  // The values are base, amplitude, step and phase. A step of 180 is a quarter turn, as a circle
  // has 720 units, so the depth goes 200, 300, 200, 100. The base of -5000 plays no part while the
  // depth swings, and the first call still uses phase 0 because the phase moves on afterwards.
  group.z = {-5000, 100, 180, 0};
  std::vector<int32_t> depths;
  for (int i = 0; i < 4; ++i) depths.push_back(StepBobCentre(group).dz);
  EXPECT_EQ(depths, (std::vector<int32_t>{200, 300, 200, 100}));

  // Without a step the base stands, rounded.
  BobGroupState still;
  still.x.base = 10.5f;
  still.y.base = -3.4f;
  still.z = {-229, 0, 0, 0};
  const BobCentreOffsets offsets = StepBobCentre(still);
  // The tie at 10.5 gives 10, not 11.
  EXPECT_EQ(offsets.dx, 10);
  EXPECT_EQ(offsets.dy, -3);
  EXPECT_EQ(offsets.dz, -229);
}

std::vector<uint8_t> SolidPicture(uint32_t colour, int side = 8) {
  Surface picture(side, side);
  std::fill(picture.pixels.begin(), picture.pixels.end(), colour);
  return EncodeBmp(picture);
}

// Writes the text together with its length in bytes, since the two are separate fields and would
// otherwise drift apart.
void SetDescription(test::SlotImage& image, const std::string& text) {
  image.setText(SlotId::Bobs3DO, kDescription, text, 16384)
      .setInt32(SlotId::Bobs3DO, kLength, static_cast<int32_t>(text.size()));
}

TEST(Bobs3DLayer, WindowAndFullScreenCentres) {
  struct Case {
    int32_t displayMode;
    float x, y, ampX, ampY;
  };
  // W 800, H 600, B 50; slot position (30, -20).
  const Case cases[] = {{kWindowOfConfiguredSize, -30, 20, 0, 0},
                        {kFullScreen, -30 + 400 - 80, 20 + 300 - 60, 266, 91}};
  for (const Case& c : cases) {
    test::EffectFixture fixture(800, 600, 50);
    fixture.screen.displayMode = c.displayMode;
    fixture.image.setInt32(SlotId::Bobs3DO, Field::x, 30)
        .setInt32(SlotId::Bobs3DO, Field::y, -20)
        .setInt32(SlotId::Bobs3DO, Field::z, 70)
        .setFloat(SlotId::Bobs3DO, Field::swingX, 2)
        .setFloat(SlotId::Bobs3DO, Field::swingY, 3)
        .setFloat(SlotId::Bobs3DO, Field::spinZ, 5);
    Bobs3D bobs;
    LoadBobs3D(bobs, fixture.context);
    const BobGroupState& group = fixture.fx.bobGroup;
    EXPECT_EQ(group.x.base, c.x);
    EXPECT_EQ(group.y.base, c.y);
    EXPECT_EQ(group.x.amplitude, c.ampX);
    EXPECT_EQ(group.y.amplitude, c.ampY);
    EXPECT_EQ(group.z.base, 70);
    EXPECT_EQ(group.z.amplitude, 0);
    EXPECT_FLOAT_EQ(group.spin.stepC, 0.05f);
  }
}

// The start values are an empty box, so right == -1 after the scan means that nothing was drawn.
// The tests rely on that value.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  uint32_t centre = 0;
};
Box BoxOf(const Surface& frame, uint32_t background) {
  Box box;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      if (frame.row(y)[x] != background) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  // An empty box has no middle: its start values would index far outside the frame.
  if (box.right >= 0)
    box.centre = frame.row((box.top + box.bottom) / 2)[(box.left + box.right) / 2];
  return box;
}

// At depth -229 the eye divisor is 256, so the centre offset shows twice, unscaled: a bob at
// the model's origin lands at DW / 2 + 2 dx. Its side is rnd(159 x 20 / 145) = 22.
TEST(Bobs3DLayer, SquareAtTheProjectedCentreWithOpacityFromTransparency) {
  struct Case {
    int32_t transparency;
    uint32_t centre;  // 0: nothing drawn
  };
  // The opacity is 255 less the transparency, held to 0..255. So 55 gives 200, which is 0xC8 on
  // pure red over black, -50 counts as fully opaque, and 255 and above draw nothing.
  const Case cases[] = {{0, 0xFF0000}, {-50, 0xFF0000}, {55, 0xC80000}, {255, 0}, {300, 0}};
  for (const Case& c : cases) {
    test::EffectFixture fixture(640, 480, 48, 1, test::DesktopOf(640, 480));
    fixture.image.setInt32(SlotId::Bobs3DO, Field::x, -10)
        .setInt32(SlotId::Bobs3DO, Field::z, -229)
        .setBytes(SlotId::Bobs3DB, 2 * kPictureBytes, SolidPicture(0xFF0000));
    SetDescription(fixture.image, "Data 0,0,0,2,20," + std::to_string(c.transparency) + "\n");
    Bobs3D bobs;
    LoadBobs3D(bobs, fixture.context);
    const Box box = BoxOf(fixture.frame([&] { DrawBobs3D(bobs, fixture.context); }), 0);
    if (c.centre == 0) {
      EXPECT_EQ(box.right, -1) << c.transparency;
      continue;
    }
    // The slot's x of -10 changes sign to dx = 10, so the centre is at 320 + 2 * 10 = 340. The 22
    // pixels run from 329 to 350, both included.
    EXPECT_EQ(box.left, 340 - 11) << c.transparency;
    EXPECT_EQ(box.right, 340 + 10);
    EXPECT_EQ(box.top, 240 - 11);
    EXPECT_EQ(box.bottom, 240 + 10);
    EXPECT_NEAR(static_cast<int>(box.centre >> 16), static_cast<int>(c.centre >> 16), 1);
    // Drawing writes the depth back into the bob, and the next frame sorts by it.
    EXPECT_EQ(fixture.fx.bobs[0].depth, -229);
  }
}

// The image index picks the texture entry; entries without a picture and indices outside
// 0..99 draw nothing.
TEST(Bobs3DLayer, BadImagesDrawNothing) {
  // Entries 5 and 99 are in range but empty; the rest are out of range. Entry 0 does hold a
  // picture, so an index wrongly brought back to 0 would show up as a red square.
  for (int image : {5, 99, 100, -1, 1000000}) {
    test::EffectFixture fixture(640, 480, 48, 1, test::DesktopOf(640, 480));
    fixture.image.setInt32(SlotId::Bobs3DO, Field::z, -229)
        .setBytes(SlotId::Bobs3DB, 0, SolidPicture(0xFF0000));
    SetDescription(fixture.image, "Data 0,0,0," + std::to_string(image) + ",20,0");
    Bobs3D bobs;
    LoadBobs3D(bobs, fixture.context);
    EXPECT_EQ(BoxOf(fixture.frame([&] { DrawBobs3D(bobs, fixture.context); }), 0).right, -1)
        << image;
  }
}

// The near bob is drawn last from the second frame on, whatever the order of its lines.
TEST(Bobs3DLayer, BackToFrontOnTheLastFramesDepths) {
  test::EffectFixture fixture(640, 480, 48, 1, test::DesktopOf(640, 480));
  fixture.image.setBytes(SlotId::Bobs3DB, 0, SolidPicture(0xFF0000))
      .setBytes(SlotId::Bobs3DB, kPictureBytes, SolidPicture(0x0000FF));
  // The near red one is smaller than the far blue one would be at its depth.
  SetDescription(fixture.image, "Data 0,0,-300,0,10,0\nData 0,0,300,1,100,0\n");
  Bobs3D bobs;
  LoadBobs3D(bobs, fixture.context);
  // The first frame has no earlier depths to sort by; it serves to record them for the second.
  fixture.frame([&] { DrawBobs3D(bobs, fixture.context); });
  const Box box = BoxOf(fixture.frame([&] { DrawBobs3D(bobs, fixture.context); }), 0);
  // Both squares share a centre, red about 12 pixels wide and blue about 64. Red is seen there
  // only if it is drawn after blue.
  EXPECT_EQ(box.centre, 0xFF0000u);
  ASSERT_EQ(fixture.fx.bobs.size(), 2u);
  // Sorting rearranges fx.bobs itself, so a position in the list no longer tells which line a bob
  // came from; index still does.
  EXPECT_EQ(fixture.fx.bobs[0].index, 1);  // the far one first

  FreeBobs3D(bobs, fixture.context);
  EXPECT_TRUE(fixture.fx.bobs.empty());
}

// Four pictures round a spinning ring, wobbling, after some frames.
TEST(Bobs3DLayer, GroupWithSeveralPicturesGolden) {
  test::EffectFixture fixture(640, 480, 48, 1, test::DesktopOf(640, 480));
  const uint32_t colours[] = {0xFF4040, 0x40FF40, 0x4080FF, 0xFFFF40};
  for (int k = 0; k < 4; ++k) {
    Surface picture(16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const int dx = x - 8, dy = y - 8;
        // A disc of radius 7 with a chequered shade. Each channel of the four colours is at least
        // 0x40, so taking off 0x20 never borrows from the next channel.
        picture.row(y)[x] = dx * dx + dy * dy < 49 ? colours[k] - 0x202020 * ((x + y) % 2) : 0;
      }
    fixture.image.setBytes(SlotId::Bobs3DB, k * kPictureBytes, EncodeBmp(picture));
  }
  std::string text = "FX   = 3DBobs\n";
  // Twelve bobs stand 30 degrees apart on a circle of radius 200. Pictures repeat every four and
  // the translucent bobs every three, so each picture appears once translucent and twice opaque.
  for (int i = 0; i < 12; ++i) {
    const double angle = i * 3.14159265 / 6;
    text += "Data " + std::to_string(static_cast<int>(std::lround(200 * std::cos(angle)))) +
            "," + std::to_string(static_cast<int>(std::lround(200 * std::sin(angle)))) + ",0," +
            std::to_string(i % 4) + ",60," + std::to_string(i % 3 == 0 ? 100 : 0) + "\n";
  }
  // The three lines use a different axis each and the last numbers 0, 1 and 2. The start of 400
  // goes with 2, where it is not raised.
  text += "AnimZ 0,80,20,0,0\nAnimY 3,40,30,0,1\nAnimX 6,40,30,400,2\n";
  SetDescription(fixture.image, text);
  fixture.image.setFloat(SlotId::Bobs3DO, Field::spinX, 4)
      .setFloat(SlotId::Bobs3DO, Field::spinY, 2)
      .setFloat(SlotId::Bobs3DO, Field::spinZ, 1)
      .setFloat(SlotId::Bobs3DO, Field::swingZ, 10)
      .setInt32(SlotId::Bobs3DO, Field::z, 100);
  Bobs3D bobs;
  LoadBobs3D(bobs, fixture.context);
  // The background differs from the 0 around the discs, so the golden frame also shows how those
  // pixels are drawn.
  for (int i = 0; i < 11; ++i) fixture.frame([&] { DrawBobs3D(bobs, fixture.context); }, 0x101820);
  ExpectMatchesGolden(fixture.renderer.backBuffer(), "bobs-group");
}

}  // namespace
}  // namespace brontavel
