// One frame of a colour text scroller in the 32-pixel font on a 640 x 480 screen: the gradient,
// the text and the masks composed in the work sprite, then shown keyed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "effects/text/text_scroller.h"
#include "loop/effect_table.h"
#include "loop/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/picture.h"
#include "platform/render.h"

namespace brontavel {
namespace {

// White glyphs of the built-in font in 32-pixel cells, 320 x 192.
std::vector<uint8_t> FontPicture() {
  Renderer glyphs(kFontWidth * 60, kFontHeight);
  std::string all;
  for (int c = 32; c < 92; ++c) all += static_cast<char>(c);
  glyphs.beginDrawing(kBackBuffer);
  glyphs.drawText(0, 0, all, 0xFFFFFF, kNoBackColour);
  glyphs.endDrawing();
  Renderer font(kFontPictureWidth, 192);
  font.beginDrawing(kBackBuffer);
  for (int i = 0; i < 60; ++i) {
    font.drawSurfaceStretched(glyphs.backBuffer(), {i * kFontWidth, 0, kFontWidth, kFontHeight},
                              i % 10 * 32, i / 10 * 32, 32, 32);
  }
  font.endDrawing();
  return EncodeBmp(font.backBuffer());
}

std::vector<uint8_t> GradientPicture() {
  Surface gradient(640, 1);
  for (int x = 0; x < 640; ++x) gradient.row(0)[x] = static_cast<uint32_t>(x * 0x010203 / 3);
  return EncodeBmp(gradient);
}

void BM_TextScroller(benchmark::State& state) {
  std::vector<uint8_t> block(kSlotBlockSize);
  writeSlotTags(block.data());
  const std::vector<uint8_t> gradient = GradientPicture();
  Slots slots(block.data());
  std::memcpy(slots.payload(SlotId::FXT), gradient.data(), gradient.size());

  HeadlessBackend backend;
  Engine engine(block.data(), backend);
  engine.renderer = std::make_unique<Renderer>(640, 480);
  engine.screen.W = 640;
  engine.screen.H = 480;
  OpenEffectContext(engine);
  const std::vector<uint8_t> font = FontPicture();
  std::string text;
  while (text.size() < 400) text += "THE GRADIENT RUNS THROUGH THE LETTERS ^B3";
  TextScrollers& scrollers = EffectState<TextScrollers>(engine);
  BuildTextScroller(scrollers, *engine.context, 0, {font.data(), font.size()}, 3, 200, 2, text);
  for (auto _ : state) {
    DrawTextScrollers(scrollers, *engine.context);
    benchmark::DoNotOptimize(engine.renderer->backBuffer().pixels.data());
  }
}
BENCHMARK(BM_TextScroller);

}  // namespace
}  // namespace brontavel

BENCHMARK_MAIN();
