// The vector object: the description reader (counts, sizes, light, colours, animations, bad
// indices), the extra point and face, the centres, shading and its carry-over, triangles,
// and golden frames of a shaded cube filled and outlined.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/3d/vector_object.h"
#include "fxlib/fxlib.h"
#include "fxlib/vector_object.h"
#include "support/effect_fixture.h"
#include "support/golden.h"
#include "support/vector_cube.h"

namespace brontavel {
namespace {

namespace Field {
constexpr size_t x = 0, y = 4, z = 8, spinX = 12, spinY = 16, spinZ = 20, swingX = 24,
                 swingY = 28, swingZ = 32, shading = 36, outline = 40, length = 44, text = 48;
}

struct VectorFixture {
  test::EffectFixture fixture{640, 480, 48, 1, test::DesktopOf(640, 480)};
  VectorObject vector;

  void load(const std::string& text) {
    fixture.image.setText(SlotId::VEC, Field::text, text, 10240)
        .setInt32(SlotId::VEC, Field::length, static_cast<int32_t>(text.size()));
    LoadVectorObject(vector, fixture.context);
  }
  const Surface& frame() {
    return fixture.frame([&] { DrawVectorObject(vector, fixture.context); });
  }
  FXLib& fx() { return fixture.fx; }
};

TEST(VectorDescription, CountsMakeTheExtraPointAndFace) {
  VectorFixture v;
  v.load("FX   = Vector\nPoints = 2\nData 10,0,0\nData 0,20,0\n"
         "Surfaces = 1\nPoly 0,1,1,0,0,255,0\nAnimPoints = 0\n");
  FXLib& fx = v.fx();
  EXPECT_EQ(fx.vectorObject.pointCount, 2);
  EXPECT_EQ(fx.vectorObject.surfaceCount, 1);
  ASSERT_EQ(fx.points.size(), 4u);
  ASSERT_EQ(fx.surfaces.size(), 3u);
  EXPECT_EQ(fx.points[2].x, 0);  // point n: declared, never given

  v.frame();
  // Points 0..n and faces 0..m are worked on; face m has all its corners on point 0.
  ASSERT_EQ(fx.faces.size(), 2u);
  const VectorPoint& origin = fx.points[2];
  EXPECT_EQ(origin.sx, 320);
  EXPECT_EQ(origin.sy, 240);
  int extraFaces = 0;
  for (const FaceRecord& face : fx.faces) {
    if (face.x2 != fx.points[0].sx || face.alpha != 0) continue;
    ++extraFaces;
    EXPECT_EQ(face.x1, fx.points[0].sx);
    EXPECT_EQ(face.x3, fx.points[0].sx);
    EXPECT_EQ(face.y4, fx.points[0].sy);
    EXPECT_EQ(face.colour, 0);
    EXPECT_EQ(face.light, 0);
  }
  EXPECT_EQ(extraFaces, 1);
}

// A points line empties the points read before it, but reading goes on where it was.
TEST(VectorDescription, ArraysRecreatedWithoutResettingTheCounters) {
  VectorFixture v;
  v.load("Points = 3\nData 1,1,1\nPoints = 3\nData 7,8,9\n");
  const std::vector<VectorPoint>& points = v.fx().points;
  EXPECT_EQ(points[0].x, 0);
  EXPECT_EQ(points[1].x, 7);
  EXPECT_EQ(points[1].z, 9);
}

TEST(VectorDescription, AnimationLinesWriteTheirAxisOfTheNamedPoint) {
  VectorFixture v;
  v.load("Points = 2\nData 1,1,1\nData 2,2,2\n"
         "AnimX 1,30,2,90,1\nANIMZ 0,40,3,10,2\nanimy 2,50,4,0,0\nAnimY 3,60,5,0,0\n");
  const std::vector<VectorPoint>& points = v.fx().points;
  EXPECT_EQ(points[1].animX.amplitude, 30);
  EXPECT_EQ(points[1].animX.step, 2.0f);
  EXPECT_EQ(points[1].animX.start, 90);
  EXPECT_EQ(points[1].animX.waveMode, 1);
  EXPECT_EQ(points[1].animY.on, 0);
  EXPECT_EQ(points[0].animZ.amplitude, 40);
  EXPECT_EQ(points[0].animX.on, 0);
  EXPECT_EQ(points[2].animY.amplitude, 50);  // point n, the extra one
  EXPECT_EQ(points[3].animY.on, 0);          // past point n: ignored
}

TEST(VectorDescription, SizeRuleAndLight) {
  VectorFixture v;
  v.load("Points = 4\n"
         "Data 30,10,10\nData -30,10,10\nData 10,40,10\nData 10,-10,20\n"
         "Surfaces = 5\n"
         "Poly 0,1,0,1,0,255,1\n"     // SX 120 > SY 40, SZ 40: 120; light rnd(2.5) = 2
         "Poly 2,2,2,2,0,255,3\n"     // SY 160: 160; light rnd(7.5) = 8
         "Poly 3,3,3,3,0,255,0\n"     // SZ 80 largest: 80
         "Poly 0,0,2,2,0,255,-1\n"    // SX 80, SY 100, SZ 40: 100; light rnd(-2.5) = -2
         "Poly 0,3,0,3,0,255,2\n"     // SX 80, SY 40, SZ 60: 80; light 5
         "Poly 1,1,2,2,0,255,0\n"     // entry m
         "Poly 1,1,1,1,0,255,0\n"     // entry m + 1
         "Poly 2,2,2,2,0,255,0\n");   // past the array: ignored
  struct Case {
    int32_t size, light;
  };
  const Case cases[] = {{120, 2}, {160, 8}, {80, 0}, {100, -2}, {80, 5}};
  const std::vector<VectorSurface>& surfaces = v.fx().surfaces;
  ASSERT_EQ(surfaces.size(), 7u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(surfaces[i].size, cases[i].size) << i;
    EXPECT_EQ(surfaces[i].light, cases[i].light) << i;
  }
  EXPECT_EQ(surfaces[5].c3, 2);
  EXPECT_EQ(surfaces[6].c3, 1);

  // Ties keep the Z extent.
  VectorFixture tie;
  tie.load("Points = 2\nData 10,10,1\nData 10,10,1\nSurfaces = 0\nPoly 0,1,0,1,0,255,0\n");
  EXPECT_EQ(tie.fx().surfaces[0].size, 4);
}

TEST(VectorDescription, ColoursWithTheHeaderAndSpilling) {
  VectorFixture v;
  v.load("FX   = Vector\nColors = 3\nColor 1,300,0,0\nColor 150,1,2,3\nColor -4,0,9,0\n");
  const auto& colours = v.fx().vectorColours;
  struct Case {
    int entry;
    int32_t red, green, blue;
  };
  // 300 red spills one into green; indices are held to 0..99, the last line for 0 wins.
  const Case cases[] = {{1, 44, 1, 0}, {99, 1, 2, 3}, {0, 0, 9, 0}};
  for (const Case& c : cases) {
    const VectorColourEntry& e = colours[static_cast<size_t>(c.entry)];
    EXPECT_EQ(e.red, c.red) << c.entry;
    EXPECT_EQ(e.green, c.green) << c.entry;
    EXPECT_EQ(e.blue, c.blue) << c.entry;
    ASSERT_NE(e.sprite3D, kNoObjectNumber);
    const Surface* pixels = v.fixture.renderer.spriteSurface(e.sprite);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->width, 32);
    EXPECT_EQ(pixels->row(31)[31], static_cast<uint32_t>(c.red << 16 | c.green << 8 | c.blue));
  }
  EXPECT_EQ(colours[2].sprite3D, kNoObjectNumber);
}

// The header alone makes entry 0 black, and black faces are drawn.
TEST(VectorDescription, ColoursHeaderGivesBlackFaces) {
  const std::string square =
      "Points = 4\nData -100,-100,0\nData 100,-100,0\nData 100,100,0\nData -100,100,0\n"
      "Surfaces = 1\nPoly 0,1,2,3,0,255,0\n";
  for (bool header : {true, false}) {
    VectorFixture v;
    v.load((header ? "Colors = 1\n" : "") + square);
    const Surface& frame = v.fixture.frame(
        [&] { DrawVectorObject(v.vector, v.fixture.context); }, 0x808080);
    EXPECT_EQ(frame.row(240)[320], header ? 0u : 0x808080u) << header;
  }
}

TEST(VectorDescription, AnimationsOnlyForPointsZeroToN) {
  VectorFixture v;
  v.load("Points = 2\nAnimZ 2,10,5,900,0\nAnimX 3,10,5,0,0\nAnimY -1,10,5,0,0\n"
         "AnimX 0,0,5,0,0\n");
  const std::vector<VectorPoint>& points = v.fx().points;
  EXPECT_EQ(points[2].animZ.on, 1);
  EXPECT_EQ(points[2].animZ.start, 900);  // not clamped here
  EXPECT_EQ(points[2].animZ.phase, 900);
  EXPECT_EQ(points[3].animX.on, 0);
  EXPECT_EQ(points[0].animY.on, 0);
  EXPECT_EQ(points[0].animX.on, 0);
}

TEST(VectorDescription, IndicesPastTheArraysAreHarmless) {
  VectorFixture v;
  v.load("Points = 1\nData 1,1,1\nData 2,2,2\nData 3,3,3\nData 4,4,4\n"
         "Surfaces = 0\nColor 0,255,0,0\n"
         "Poly 0,1,2,999,0,255,1\nPoly 0,1,-1,1,0,255,1\nPoly 0,0,0,0,0,255,1\n"
         "Points = -7\nSurfaces = -3\n");
  EXPECT_TRUE(v.fx().points.empty());
  EXPECT_TRUE(v.fx().surfaces.empty());
  v.frame();
  EXPECT_TRUE(v.fx().faces.empty());

  VectorFixture corners;
  corners.load("Points = 1\nSurfaces = 1\nPoly 0,1,2,999,0,255,1\nPoly 0,0,0,-1,5,255,1\n");
  corners.frame();
  EXPECT_TRUE(corners.fx().faces.empty());
}

TEST(VectorShading, LevelFromDepthLightAndSizeCarriedOn) {
  VectorObjectState object;
  object.z.base = 10;  // zq = 40
  object.darkShade.sprite3D = 1;
  object.whiteShade.sprite3D = 2;
  FaceRecord face;
  face.size = 100;
  face.light = 2;  // a light value of 1 in the text
  struct Case {
    float depth, level;
    const Texture3DEntry* sprite;
  };
  const Case cases[] = {
      {540, 10, &object.darkShade},    // (540 - 40) / 50
      {-460, 10, &object.whiteShade},  // (40 + 460) / 50
      {40, 10, &object.whiteShade},    // at the centre: carried from the face before
      {100000, 255, &object.darkShade},
      {39.6f, 255, &object.darkShade},  // rnd(39.6) = 40: still carried
      {65, 0.5f, &object.darkShade},
  };
  FaceShade shade;
  for (const Case& c : cases) {
    face.depth = c.depth;
    ShadeFace(shade, face, object);
    EXPECT_FLOAT_EQ(shade.level, c.level) << c.depth;
    EXPECT_EQ(shade.sprite, c.sprite) << c.depth;
  }
}

TEST(VectorObjectLayer, CentresAndSwingsOverwritingTheCentre) {
  struct Case {
    int32_t displayMode;
    int width;
    float x, y, ampX;
  };
  // Slot position (30, -20); W 641 x 480, B 48: W / 2 = 320 in whole numbers.
  const Case cases[] = {{kWindowOfConfiguredSize, 641, -30, 20, 0},
                        {kFullScreen, 641, -30 + 320, 20 + 240, 213}};
  for (const Case& c : cases) {
    test::EffectFixture fixture(c.width, 480, 48, 1, test::DesktopOf(c.width, 480));
    fixture.screen.displayMode = c.displayMode;
    fixture.image.setInt32(SlotId::VEC, Field::x, 30)
        .setInt32(SlotId::VEC, Field::y, -20)
        .setInt32(SlotId::VEC, Field::z, 90)
        .setFloat(SlotId::VEC, Field::swingX, 180)
        .setFloat(SlotId::VEC, Field::swingZ, 180)
        .setFloat(SlotId::VEC, Field::spinY, 7);
    VectorObject vector;
    LoadVectorObject(vector, fixture.context);
    VectorObjectState& object = fixture.fx.vectorObject;
    EXPECT_EQ(object.x.base, c.x);
    EXPECT_EQ(object.y.base, c.y);
    EXPECT_EQ(object.x.amplitude, c.ampX);
    EXPECT_EQ(object.z.amplitude, 90);
    EXPECT_FLOAT_EQ(object.spin.stepB, 0.07f);
    fixture.frame([&] { DrawVectorObject(vector, fixture.context); });
    // A swinging axis starts from 0, not from its base.
    EXPECT_EQ(object.z.base, 0);
    if (c.ampX != 0) EXPECT_EQ(object.x.base, 0);
    fixture.frame([&] { DrawVectorObject(vector, fixture.context); });
    EXPECT_FLOAT_EQ(object.z.base, 90);
  }
}

// A triangle repeats its third corner: one half of the square stays empty.
TEST(VectorObjectLayer, TriangleFromARepeatedCorner) {
  VectorFixture v;
  v.load("Color 3,0,255,0\nPoints = 3\nData -100,-100,0\nData 100,-100,0\nData 100,100,0\n"
         "Surfaces = 0\nPoly 0,1,2,2,3,255,0\n");
  const Surface& frame = v.frame();
  // Corners at (267, 187), (373, 187), (373, 293).
  EXPECT_EQ(frame.row(200)[360], 0x00FF00u);  // above the diagonal
  EXPECT_EQ(frame.row(280)[280], 0u);         // below it
}

const std::string kCube = std::string("FX   = Vector\n") + test::kVectorCube +
                         "AnimPoints = 1\n"
                         "AnimX 6,30,20,0,0\n";

void CubeGolden(int32_t outline, const char* name) {
  VectorFixture v;
  v.fixture.image.setFloat(SlotId::VEC, Field::spinX, 7)
      .setFloat(SlotId::VEC, Field::spinY, 11)
      .setFloat(SlotId::VEC, Field::spinZ, 3)
      .setInt32(SlotId::VEC, Field::z, 40)
      .setInt32(SlotId::VEC, Field::shading, 1)
      .setInt32(SlotId::VEC, Field::outline, outline);
  v.load(kCube);
  for (int i = 0; i < 6; ++i)
    v.fixture.frame([&] { DrawVectorObject(v.vector, v.fixture.context); }, 0x202830);
  ExpectMatchesGolden(v.fixture.renderer.backBuffer(), name);
}

TEST(VectorObjectLayer, ShadedCubeGolden) { CubeGolden(0, "vector-cube-shaded"); }
TEST(VectorObjectLayer, OutlinedCubeGolden) { CubeGolden(1, "vector-cube-outline"); }

}  // namespace
}  // namespace brontavel
