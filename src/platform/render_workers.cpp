/*
 * Splits a range of rows into chunks that the calling thread and the helpers claim from one atomic
 * word. runErased fills in the operation's plain fields, then publishes a new generation in that
 * word; serve sees the generation change and joins drawChunks, which the caller runs too. The
 * caller returns only when the count of finished chunks is complete, so the fields may then be
 * reused. Operations must therefore be started one at a time.
 */
#include "platform/render_workers.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brontavel {
namespace {

// A helper polls this many times for the next operation before it sleeps: the operations
// of one frame follow each other closely, and a sleeping thread takes long to wake.
constexpr int kPollsBeforeSleep = 20000;
// Chunks per band: a thread that is late or slow leaves its share to the others.
constexpr int kChunksPerBand = 3;

constexpr int kGenerationShift = 40;
constexpr int kCountShift = 20;
constexpr uint64_t kFieldMask = (uint64_t{1} << 20) - 1;

inline uint64_t generationOf(uint64_t work) { return work >> kGenerationShift; }
inline int countOf(uint64_t work) { return static_cast<int>((work >> kCountShift) & kFieldMask); }
inline int nextOf(uint64_t work) { return static_cast<int>(work & kFieldMask); }

inline void pause() {
#if defined(__SSE2__)
  _mm_pause();
#endif
}

}  // namespace

int DefaultRenderThreads(int64_t pixels) {
  const int64_t processors = std::clamp<int64_t>(std::thread::hardware_concurrency(), 1, 8);
  // 1920 x 1080 is 6.75 times 640 x 480, which gives 6 threads if the processors allow. An unknown
  // processor count is reported as 0 and clamped to 1 above, so the bounds stay in order.
  return static_cast<int>(std::clamp<int64_t>(pixels / (640 * 480), 1, processors));
}

RenderWorkers::RenderWorkers(int threads) {
  threads = std::clamp(threads, 1, kMaxRenderThreads);
  helpers_.reserve(static_cast<size_t>(threads) - 1);
  // Helpers start in the body, when the mutex and atomics declared after helpers_ are already
  // constructed.
  for (int thread = 1; thread < threads; ++thread) helpers_.emplace_back([this, thread] { serve(thread); });
}

RenderWorkers::~RenderWorkers() {
  {
    // Setting the flag under the mutex keeps a helper from missing the wake-up between its test
    // and its sleep.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_.store(true, std::memory_order_release);
  }
  wake_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void RenderWorkers::drawChunks(uint64_t generation, int thread) {
  uint64_t work = work_.load(std::memory_order_acquire);
  for (;;) {
    if (generationOf(work) != generation || nextOf(work) >= countOf(work)) return;
    // A failed exchange reloads work, so the generation and count are tested again before another
    // try. Adding 1 stays within the low field because next is below count.
    if (!work_.compare_exchange_weak(work, work + 1, std::memory_order_acq_rel)) continue;
    // The chunk is this operation's: the caller waits for it before it changes the fields.
    const int chunk = nextOf(work), count = countOf(work);
    const int64_t rows = last_ - first_;
    // Neighbouring chunks share a bound, so no row is lost or drawn twice: 100 rows in 9 chunks
    // give 0 to 11, 11 to 22, and lastly 88 to 100.
    const int begin = first_ + static_cast<int>(rows * chunk / count);
    const int end = first_ + static_cast<int>(rows * (chunk + 1) / count);
    if (begin < end) call_(self_, thread, begin, end);
    // Pairs with the caller's acquire load, which makes the drawn rows visible to it.
    chunksDone_.fetch_add(1, std::memory_order_acq_rel);
    work = work_.load(std::memory_order_acquire);
  }
}

void RenderWorkers::runErased(int first, int last, int bands, void* self, Call call) {
  bands = std::min(bands, threads());
  if (bands < 2 || last - first < 2) {
    if (first < last) call(self, 0, first, last);
    return;
  }
  const int count = std::min(bands * kChunksPerBand, last - first);
  self_ = self;
  call_ = call;
  first_ = first;
  last_ = last;
  chunksDone_.store(0, std::memory_order_relaxed);
  // Only this function changes the generation, so a relaxed load is enough. The first is 1, which
  // differs from the 0 that serve starts with.
  const uint64_t generation = generationOf(work_.load(std::memory_order_relaxed)) + 1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    work_.store((generation << kGenerationShift) | (static_cast<uint64_t>(count) << kCountShift),
                std::memory_order_release);
  }
  wake_.notify_all();
  drawChunks(generation, 0);
  for (int polls = 0; chunksDone_.load(std::memory_order_acquire) != count; ++polls) {
    if (polls < kPollsBeforeSleep)
      pause();
    else
      std::this_thread::yield();
  }
}

void RenderWorkers::serve(int thread) {
  uint64_t seen = 0;
  for (;;) {
    uint64_t generation = generationOf(work_.load(std::memory_order_acquire));
    for (int polls = 0; generation == seen && polls < kPollsBeforeSleep; ++polls) {
      pause();
      generation = generationOf(work_.load(std::memory_order_acquire));
    }
    if (generation == seen) {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] {
        return stopping_.load(std::memory_order_acquire) ||
               generationOf(work_.load(std::memory_order_acquire)) != seen;
      });
      generation = generationOf(work_.load(std::memory_order_acquire));
    }
    if (stopping_.load(std::memory_order_acquire)) return;
    seen = generation;
    drawChunks(generation, thread);
  }
}

}  // namespace brontavel
