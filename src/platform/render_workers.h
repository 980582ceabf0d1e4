// The renderer's helper threads. One operation at a time is split into bands of rows: the
// caller draws the first band itself and returns once every band is done, so each pixel
// receives the same operations in the same order whatever the number of threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace brontavel {

// The most threads a renderer takes.
inline constexpr int kMaxRenderThreads = 64;

class RenderWorkers {
 public:
  // threads counts the caller: 1 starts no thread at all.
  explicit RenderWorkers(int threads);
  ~RenderWorkers();
  RenderWorkers(const RenderWorkers&) = delete;
  RenderWorkers& operator=(const RenderWorkers&) = delete;

  int threads() const { return static_cast<int>(helpers_.size()) + 1; }

  // Calls band(index, begin, end) for bands (at most threads()) bands of the rows
  // first .. last - 1 in parallel, band 0 on the caller; bands of no rows are not called.
  template <typename Band>
  void run(int first, int last, int bands, Band& band) {
    runErased(first, last, bands, &band, [](void* self, int index, int begin, int end) {
      (*static_cast<Band*>(self))(index, begin, end);
    });
  }

 private:
  using Call = void (*)(void* self, int index, int begin, int end);
  void runErased(int first, int last, int bands, void* self, Call call);
  void serve(int index);
  void runBand(int index);

  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<uint64_t> generation_{0};
  std::atomic<int> remaining_{0};
  std::atomic<bool> stopping_{false};
  // The operation of the current generation.
  void* self_ = nullptr;
  Call call_ = nullptr;
  int first_ = 0, last_ = 0, bands_ = 1;
};

// Threads a renderer uses when the caller gives 0: the machine's processors, at most 8.
int DefaultRenderThreads();

}  // namespace brontavel
