// One frame of a sine scroller on a 640 x 480 back buffer, with and without its wave.
#include <benchmark/benchmark.h>

#include <string>

#include "fxlib/fonts.h"
#include "fxlib/sine_scroller.h"
#include "platform/picture.h"
#include "platform/render.h"

namespace {

using namespace brontavel;

// A font picture of outlined cells, enough for the strip to draw real glyphs.
std::vector<uint8_t> FontPicture(int cell) {
  Renderer painter(320, cell == 16 ? 48 : 192);
  painter.beginDrawing(kBackBuffer);
  for (int c = 1; c < 60; ++c) {
    painter.drawBox(c % (320 / cell) * cell, c / (320 / cell) * cell, cell, cell, 0xFFFFFF, false);
  }
  painter.endDrawing();
  return EncodeBmp(painter.backBuffer());
}

// state.range(0): cell size 16 or 32; state.range(1): wave on.
void BM_SineScroller(benchmark::State& state) {
  const int cell = static_cast<int>(state.range(0));
  const bool wave = state.range(1) != 0;
  Renderer renderer(640, 480);
  FontTables fonts;
  SineScrollerTables tables;
  ObjectNumberAllocator numbers;
  const std::vector<uint8_t> picture = FontPicture(cell);
  if (cell == 16) {
    LoadFont16(fonts, renderer, numbers, 0, picture.data(), picture.size());
  } else {
    LoadFont32(fonts, renderer, numbers, 0, picture.data(), picture.size());
  }
  SetScrollText(tables, 2, std::string(4000, 'A'));
  CreateSineScroller(tables, renderer, numbers, cell, 0, 2, 0, 200, 0, 640);
  SetSineWave(tables, cell, 0, 1, 1.0f, wave ? 40 : 0, -2.0f);
  SetSineSpeed(tables, cell, 0, 3);
  for (int i = 0; i < 300; ++i) DrawSineScroller(tables, fonts, renderer, cell, 0);
  for (auto _ : state) DrawSineScroller(tables, fonts, renderer, cell, 0);
}
BENCHMARK(BM_SineScroller)->Args({16, 1})->Args({32, 1})->Args({16, 0})->Args({32, 0});

}  // namespace

BENCHMARK_MAIN();
