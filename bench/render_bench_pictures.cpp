// One frame of the bouncing sprites (100 sprites, both colour probes) over the moving bars'
// area, and of the background picture with four moving tiles, at 640 x 480.
#include <benchmark/benchmark.h>

#include "core/slot_fields.h"
#include "effects/picture/background.h"
#include "effects/picture/bouncing_sprites.h"
#include "platform/picture.h"
#include "support/effect_fixture.h"

namespace brontavel {
namespace {

constexpr int kWidth = 640, kHeight = 480, kBorder = 48;

// Grey pixels from 0x303030 to 0xEFEFEF. The remainder is at most 0xBF, so adding 0x30 never
// carries into the next channel, and no pixel is black. For example (1, 1) gives 5 ^ 3 = 6 and so
// 0x363636.
std::vector<uint8_t> Picture(int width, int height) {
  Surface surface(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      surface.row(y)[x] = 0x303030u + static_cast<uint32_t>((x * 5) ^ (y * 3)) % 0xC0u * 0x010101u;
  return EncodeBmp(surface);
}

template <typename Draw>
void runFrames(benchmark::State& state, test::EffectFixture& fixture, Draw&& draw) {
  for (auto _ : state) {
    // The clear is timed as part of the frame, and comes before the 3D pass is opened.
    fixture.renderer.clear(0x000000);
    fixture.renderer.begin3D(kBackBuffer);
    draw();
    fixture.renderer.end3D();
    benchmark::DoNotOptimize(fixture.renderer.backBuffer().pixels.data());
  }
}

void BM_BouncingSprites(benchmark::State& state) {
  test::EffectFixture fixture(kWidth, kHeight, kBorder, 1, test::DesktopOf(kWidth, kHeight));
  // The position in this array is the field's place in the slot: entry i goes to byte 4 * i, so
  // the value 3 lands at byte 12. Inserting an entry moves all later ones. Neither of the two
  // colours, at bytes 20 and 24, occurs in the black clear or the grey picture.
  const int32_t fields[] = {100, -1, 100, 3, 0, 0x00FF00, 0x0000FF, 1, 0, 0};
  for (size_t i = 0; i < std::size(fields); ++i)
    fixture.image.setInt32(SlotId::FBB, 4 * i, fields[i]);
  fixture.image.setBytes(SlotId::FBB, FBBFields::picture.offset, Picture(32, 32));
  // Set before the load, along with the slot fields, so that both loading and drawing see the
  // effect switched on.
  fixture.switches.bouncingSpritesEnabled = 1;
  BouncingSprites crowd;
  LoadBouncingSprites(crowd, fixture.context);
  runFrames(state, fixture, [&] { DrawBouncingSprites(crowd, fixture.context); });
}
BENCHMARK(BM_BouncingSprites);

void BM_Background(benchmark::State& state) {
  test::EffectFixture fixture(kWidth, kHeight, kBorder, 1, test::DesktopOf(kWidth, kHeight));
  // Six integers fill bytes 0 to 20; the picture goes to its own named offset.
  fixture.image.setInt32(SlotId::BAK, 0, 3).setInt32(SlotId::BAK, 4, 3);
  fixture.image.setInt32(SlotId::BAK, 8, 2).setInt32(SlotId::BAK, 12, 4);
  fixture.image.setInt32(SlotId::BAK, 16, 1).setInt32(SlotId::BAK, 20, 1);
  // At 320 x 240 the picture has half the screen's width and height.
  fixture.image.setBytes(SlotId::BAK, BAKFields::picture.offset, Picture(320, 240));
  fixture.switches.backgroundEnabled = 1;
  Background background;
  LoadBackground(background, fixture.context);
  runFrames(state, fixture, [&] { DrawBackground(background, fixture.context); });
}
BENCHMARK(BM_Background);

}  // namespace
}  // namespace brontavel
