// The renderer's helper threads. One operation at a time is split into chunks of rows that
// the caller and the helpers take as they come free: the caller returns once every chunk is
// drawn, so each pixel receives the same operations in the same order whatever the number
// of threads, and a helper the system has not run yet holds nothing up.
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

  // Calls chunk(thread, begin, end) for chunks of the rows first .. last - 1, about `bands`
  // threads' worth, in parallel; thread is 0 for the caller and 1 .. threads() - 1 for the
  // helpers, and one thread runs one chunk at a time.
  template <typename Chunk>
  void run(int first, int last, int bands, Chunk& chunk) {
    runErased(first, last, bands, &chunk, [](void* self, int thread, int begin, int end) {
      (*static_cast<Chunk*>(self))(thread, begin, end);
    });
  }

 private:
  using Call = void (*)(void* self, int thread, int begin, int end);
  void runErased(int first, int last, int bands, void* self, Call call);
  void serve(int thread);
  // Draws chunks of the operation of generation until none is left; false when the
  // operation is no longer that one.
  void drawChunks(uint64_t generation, int thread);

  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Generation of the operation (bits 40 up), its chunk count (bits 20 to 39) and the next
  // chunk to take (bits 0 to 19), in one word so that a chunk is taken from the operation
  // it belongs to.
  std::atomic<uint64_t> work_{0};
  std::atomic<int> chunksDone_{0};
  std::atomic<bool> stopping_{false};
  // The current operation, set before its generation is published.
  void* self_ = nullptr;
  Call call_ = nullptr;
  int first_ = 0, last_ = 0;
};

// Threads a renderer of frames of `pixels` pixels uses when the caller gives 0: one for
// every 640 x 480 of the frame (a smaller frame draws far faster than it is shown, and
// handing out its operations would cost more than it saves), at most the machine's
// processors and at most 8.
int DefaultRenderThreads(int64_t pixels);

}  // namespace brontavel
