// Load-time cost of a packed music-slot-sized field, and of packing it in the editor.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/pack.h"
#include "core/unpack.h"

namespace {

// Roughly what a demo carries: a module's patterns and samples, text, a picture.
std::vector<uint8_t> mixedMegabyte() {
  std::mt19937 generator(2024);
  std::vector<uint8_t> bytes;
  bytes.reserve(1 << 20);
  while (bytes.size() < (1u << 20)) {
    switch (generator() % 4) {
      case 0:  // noise, as in sampled sound
        for (int i = 0; i < 2048; ++i) bytes.push_back(static_cast<uint8_t>(generator()));
        break;
      case 1:  // a run
        bytes.insert(bytes.end(), 1024 + generator() % 4096, static_cast<uint8_t>(generator()));
        break;
      case 2:  // a smooth wave
        for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<uint8_t>(i * i / 97 + i / 3));
        break;
      default:  // a repeat from anywhere before
        if (bytes.size() > 8192) {
          const size_t from = generator() % (bytes.size() - 4096);
          for (size_t i = 0; i < 4096; ++i) bytes.push_back(bytes[from + i]);
        }
        break;
    }
  }
  bytes.resize(1 << 20);
  return bytes;
}

void BM_Unpack1MiB(benchmark::State& state) {
  const std::vector<uint8_t> input = mixedMegabyte();
  const std::vector<uint8_t> stream = brontavel::PackStream(input.data(), input.size());
  std::vector<uint8_t> output(input.size() + 4);
  for (auto _ : state) {
    benchmark::DoNotOptimize(brontavel::UnpackBlock(stream.data(), stream.size(), output.data(),
                                                    output.size(),
                                                    static_cast<uint32_t>(input.size())));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
  state.counters["stream_bytes"] = static_cast<double>(stream.size());
}
BENCHMARK(BM_Unpack1MiB);

void BM_Pack1MiB(benchmark::State& state) {
  const std::vector<uint8_t> input = mixedMegabyte();
  for (auto _ : state) {
    benchmark::DoNotOptimize(brontavel::PackStream(input.data(), input.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_Pack1MiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
