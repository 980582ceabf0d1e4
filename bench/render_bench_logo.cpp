// The logo's row wave (mode 1): a 400 x 100 logo drawn as its 99 row slices, each twice, in
// the frame's 3D pass on a 640 x 480 screen.
#include <benchmark/benchmark.h>

#include "effects/picture/logo.h"
#include "core/slot_fields.h"
#include "platform/picture.h"
#include "support/effect_fixture.h"

namespace brontavel {
namespace {

void BM_LogoMode1(benchmark::State& state) {
  test::EffectFixture fixture;
  Surface picture(400, 100);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      picture.row(y)[x] = 0x204080u + static_cast<uint32_t>((x * 3 + y) & 127) * 0x010101u;
  fixture.image.setBytes(SlotId::LG0, LG0Fields::data.offset, EncodeBmp(picture));
  fixture.image.setInt32(SlotId::LG0, LG0Fields::mode.offset, 1);
  fixture.image.setInt32(SlotId::LG0, LG0Fields::x.offset, 120);
  fixture.image.setInt32(SlotId::LG0, LG0Fields::y.offset, 190);
  fixture.switches.logoEnabled = 1;
  Logo logo;
  LoadLogo(logo, fixture.context);
  StartLogo(logo, fixture.context);
  for (auto _ : state) {
    fixture.renderer.begin3D(kBackBuffer);
    DrawLogo(logo, fixture.context);
    fixture.renderer.end3D();
    benchmark::DoNotOptimize(fixture.renderer.backBuffer().pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * 2 * logo.h1);
  FreeLogo(logo, fixture.context);
}
BENCHMARK(BM_LogoMode1);

}  // namespace
}  // namespace brontavel
