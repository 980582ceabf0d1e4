// One frame each of the dot object, the 3D bobs and the vector object at 640 x 480, drawn
// inside the frame's 3D pass as the frame loop draws them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "effects/3d/bobs.h"
#include "effects/3d/dot_object.h"
#include "effects/3d/vector_object.h"
#include "platform/picture.h"
#include "support/effect_fixture.h"
#include "support/vector_cube.h"

namespace brontavel {
namespace {

// Background colour handed to fixture.frame by all three benchmarks, so their frames start alike.
constexpr uint32_t kClear = 0x102030;

void BM_DotCloud(benchmark::State& state) {
  test::EffectFixture fixture(640, 480, 48, 7, test::DesktopOf(640, 480));
  fixture.image.setText(SlotId::T3D, 0, "sphere", 12)
      .setInt32(SlotId::T3D, 20, 1)
      .setFloat(SlotId::T3D, 32, 1.5f)
      .setFloat(SlotId::T3D, 36, 2.5f)
      .setFloat(SlotId::T3D, 40, 0.5f);
  DotObject dots;
  LoadDotObject(dots, fixture.context);
  // Only drawing is repeated. The object lives across rounds, so any motion it keeps carries on
  // from frame to frame.
  for (auto _ : state) fixture.frame([&] { DrawDotObject(dots, fixture.context); }, kClear);
}
BENCHMARK(BM_DotCloud);

// 200 bobs of four 16 x 16 pictures on a spinning sphere of points.
void BM_Bobs(benchmark::State& state) {
  test::EffectFixture fixture(640, 480, 48, 7, test::DesktopOf(640, 480));
  for (int k = 0; k < 4; ++k) {
    Surface picture(16, 16);
    // A disc of squared radius below 56 on colour 0. Each picture adds 0x30 to red, from 0x3060F0
    // for the first to 0xC060F0 for the fourth, without carrying into another channel.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        picture.row(y)[x] =
            (x - 8) * (x - 8) + (y - 8) * (y - 8) < 56 ? 0x3060F0u + k * 0x300000u : 0;
    // The pictures lie at a fixed spacing of 10240 bytes, so the fourth starts at byte 30720.
    fixture.image.setBytes(SlotId::Bobs3DB, static_cast<size_t>(k) * 10240, EncodeBmp(picture));
  }
  std::string text;
  for (int i = 0; i < 200; ++i) {
    // Two angles that grow with i wind the points round a sphere of radius 250. Bob 0 lies on the
    // pole and gives the line "Data 0,0,250,0,40,0"; the fourth number cycles through the four
    // pictures and the last through 0 to 80 in steps of 20.
    const double a = i * 0.31, b = i * 0.017 * 3.14159265;
    text += "Data " + std::to_string(std::lround(250 * std::sin(b) * std::cos(a))) + "," +
            std::to_string(std::lround(250 * std::sin(b) * std::sin(a))) + "," +
            std::to_string(std::lround(250 * std::cos(b))) + "," + std::to_string(i % 4) +
            ",40," + std::to_string(i % 5 * 20) + "\n";
  }
  text += "AnimZ 0,40,10,0,0\nAnimY 50,40,10,0,1\n";
  // The text's length is stored beside it at byte 36 and is taken from the string, so edits to the
  // text keep the two in step. At no more than 28 characters a bob, the text stays well below
  // 16384.
  fixture.image.setText(SlotId::Bobs3DO, 40, text, 16384)
      .setInt32(SlotId::Bobs3DO, 36, static_cast<int32_t>(text.size()))
      .setFloat(SlotId::Bobs3DO, 12, 1)
      .setFloat(SlotId::Bobs3DO, 16, 2)
      .setFloat(SlotId::Bobs3DO, 20, 3);
  Bobs3D bobs;
  LoadBobs3D(bobs, fixture.context);
  for (auto _ : state) fixture.frame([&] { DrawBobs3D(bobs, fixture.context); }, kClear);
}
BENCHMARK(BM_Bobs);

// A band of 10 rings of 10 faces round the Y axis: 100 faces over 110 points.
std::string Band() {
  std::string text = "Colors = 4\nColor 1,230,60,60\nColor 2,60,200,60\nColor 3,70,90,240\n"
                     "Color 4,240,210,50\nPoints = 110\n";
  // Ten rings of faces need eleven circles of points, hence the <= and the 110 announced in the
  // header. Heights run from -150 to 150 in steps of 30.
  for (int ring = 0; ring <= 10; ++ring)
    for (int i = 0; i < 10; ++i) {
      const double a = i * 2 * 3.14159265 / 10;
      text += "Data " + std::to_string(std::lround(180 * std::cos(a))) + "," +
              std::to_string(ring * 30 - 150) + "," +
              std::to_string(std::lround(180 * std::sin(a))) + "\n";
    }
  // This count has to match the Poly lines written below, 10 rings of 10.
  text += "Surfaces = 100\n";
  for (int ring = 0; ring < 10; ++ring)
    for (int i = 0; i < 10; ++i) {
      // Point numbers start at 0, and adding 10 goes to the next circle. The remainder joins the
      // last face to the first: ring 0, i = 9 gives p = 9 and q = 0, so the line is "Poly
      // 9,0,10,19,2,255,20".
      const int p = ring * 10 + i, q = ring * 10 + (i + 1) % 10;
      text += "Poly " + std::to_string(p) + "," + std::to_string(q) + "," +
              std::to_string(q + 10) + "," + std::to_string(p + 10) + "," +
              std::to_string(1 + (ring + i) % 4) + ",255,20\n";
    }
  return text;
}

void BM_VectorObject(benchmark::State& state) {
  test::EffectFixture fixture(640, 480, 48, 7, test::DesktopOf(640, 480));
  // The argument doubles as the face count in the benchmark's name, but only 6 is tested; any
  // other value selects the band.
  const std::string text = state.range(0) == 6 ? std::string(test::kVectorCube) : Band();
  fixture.image.setText(SlotId::VEC, 48, text, 10240)
      .setInt32(SlotId::VEC, 44, static_cast<int32_t>(text.size()))
      .setFloat(SlotId::VEC, 12, 3)
      .setFloat(SlotId::VEC, 16, 5)
      .setFloat(SlotId::VEC, 20, 1)
      .setInt32(SlotId::VEC, 36, 1);
  VectorObject vector;
  LoadVectorObject(vector, fixture.context);
  for (auto _ : state) fixture.frame([&] { DrawVectorObject(vector, fixture.context); }, kClear);
}
BENCHMARK(BM_VectorObject)->Arg(6)->Arg(100);

}  // namespace
}  // namespace brontavel
