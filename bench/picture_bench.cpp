// Decoding a screen-sized PNG and the smooth resize of a screen-sized picture.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "platform/picture.h"

namespace {

// Smooth gradients with a little noise, like a photo-ish background.
brontavel::Surface samplePicture(int width, int height) {
  brontavel::Surface surface(width, height);
  uint32_t seed = 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // A linear congruential step that wraps modulo 2^32. With the fixed seed the picture is the
      // same on every call.
      seed = seed * 1664525 + 1013904223;
      const uint32_t noise = (seed >> 28) & 7;
      // Noise is 0 to 7 and the mask wraps rather than clamps: at x = 639 of 640 the ramp gives
      // 254, and noise 7 makes 261, stored as 5. Blue peaks near 126 before the noise, so it does
      // not wrap.
      const uint32_t r = (x * 255 / width + noise) & 255, g = (y * 255 / height + noise) & 255;
      const uint32_t b = ((x + y) * 127 / (width + height) + noise) & 255;
      surface.row(y)[x] = (r << 16) | (g << 8) | b;
    }
  }
  return surface;
}

std::vector<uint8_t> pngBytes(const brontavel::Surface& surface) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("picture_bench_" + std::to_string(getpid()) + ".png");
  std::vector<uint8_t> bytes;
  // If the write fails the vector stays empty and is returned so; the remove below then finds no
  // file and just returns false.
  if (brontavel::WritePngFile(path.string(), surface)) {
    std::ifstream file(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), {});
  }
  std::filesystem::remove(path);
  return bytes;
}

void BM_DecodePng640x480(benchmark::State& state) {
  const std::vector<uint8_t> file = pngBytes(samplePicture(640, 480));
  for (auto _ : state) {
    // Declared inside the loop, so each round decodes into a new surface and pays for its pixel
    // storage.
    brontavel::Surface picture;
    if (!brontavel::DecodePicture(file.data(), file.size(), picture)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(picture.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_DecodePng640x480);

void BM_ResizeSmooth(benchmark::State& state) {
  const brontavel::Surface source = samplePicture(640, 480);
  for (auto _ : state) {
    brontavel::Surface resized = brontavel::ResizeSmooth(source, 256, 256);
    benchmark::DoNotOptimize(resized.pixels.data());
  }
  // Items are the 307,200 source pixels, not the 65,536 of the result.
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_ResizeSmooth);

}  // namespace

BENCHMARK_MAIN();
