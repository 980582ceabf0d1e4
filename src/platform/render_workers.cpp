#include "platform/render_workers.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brontavel {
namespace {

// A helper waits this many polls for the next operation before it sleeps: the operations
// of one frame follow each other closely, and a sleeping thread takes long to wake.
constexpr int kPollsBeforeSleep = 4000;

inline void pause() {
#if defined(__SSE2__)
  _mm_pause();
#endif
}

}  // namespace

int DefaultRenderThreads() {
  const unsigned processors = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(processors, 1u, 8u));
}

RenderWorkers::RenderWorkers(int threads) {
  threads = std::clamp(threads, 1, kMaxRenderThreads);
  helpers_.reserve(static_cast<size_t>(threads) - 1);
  for (int index = 1; index < threads; ++index) helpers_.emplace_back([this, index] { serve(index); });
}

RenderWorkers::~RenderWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_.store(true, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_release);
  }
  wake_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void RenderWorkers::runBand(int index) {
  if (index >= bands_) return;
  const int64_t rows = last_ - first_, bands = bands_;
  const int begin = first_ + static_cast<int>(rows * index / bands);
  const int end = first_ + static_cast<int>(rows * (index + 1) / bands);
  if (begin < end) call_(self_, index, begin, end);
}

void RenderWorkers::runErased(int first, int last, int bands, void* self, Call call) {
  bands = std::min(bands, threads());
  if (bands < 2 || last - first < 2) {
    if (first < last) call(self, 0, first, last);
    return;
  }
  self_ = self;
  call_ = call;
  first_ = first;
  last_ = last;
  bands_ = bands;
  remaining_.store(static_cast<int>(helpers_.size()), std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    generation_.fetch_add(1, std::memory_order_release);
  }
  wake_.notify_all();
  runBand(0);
  for (int polls = 0; remaining_.load(std::memory_order_acquire) != 0; ++polls) {
    if (polls < kPollsBeforeSleep)
      pause();
    else
      std::this_thread::yield();
  }
}

void RenderWorkers::serve(int index) {
  uint64_t seen = 0;
  for (;;) {
    uint64_t now = generation_.load(std::memory_order_acquire);
    for (int polls = 0; now == seen && polls < kPollsBeforeSleep; ++polls) {
      pause();
      now = generation_.load(std::memory_order_acquire);
    }
    if (now == seen) {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return generation_.load(std::memory_order_acquire) != seen; });
      now = generation_.load(std::memory_order_acquire);
    }
    seen = now;
    if (stopping_.load(std::memory_order_acquire)) return;
    runBand(index);
    remaining_.fetch_sub(1, std::memory_order_acq_rel);
  }
}

}  // namespace brontavel
