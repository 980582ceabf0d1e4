/*
 * Queues sample buffers that stay with their callers, copies them out in order for the reader and
 * reports each one when it is used up or dropped. One mutex guards the queue, the counters and the
 * ring of recent output, but callbacks run with it released, so they may call write() again.
 * callbacksRunning_ is raised under the lock before a batch runs and lowered by runCallbacks()
 * after it, which is how reset() knows when the last one is over.
 */
#include "platform/audio.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace brontavel {

AudioStream::AudioStream() : history_(kHistoryFrames * kChannels, 0) {}

void AudioStream::write(const int16_t* frames, size_t frameCount, std::function<void()> onConsumed) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (frameCount > 0) {
      queue_.push_back(Buffer{frames, frameCount, 0, std::move(onConsumed)});
      queuedFrames_ += frameCount;
      framesQueued_.notify_all();
      return;
    }
    ++callbacksRunning_;
  }
  // An empty buffer is finished at once.
  std::vector<std::function<void()>> callbacks;
  callbacks.push_back(std::move(onConsumed));
  runCallbacks(callbacks);
}

size_t AudioStream::read(int16_t* out, size_t frameCount) {
  std::vector<std::function<void()>> finished;
  size_t copied = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    while (copied < frameCount && !queue_.empty()) {
      Buffer& front = queue_.front();
      // Limited by both sides: for 512 frames with 200 left in the front buffer, this takes 200,
      // and the next round up to 312 from the buffer behind it.
      size_t take = std::min(frameCount - copied, front.frameCount - front.framesRead);
      std::memcpy(out + copied * kChannels, front.samples + front.framesRead * kChannels,
                  take * kChannels * sizeof(int16_t));
      front.framesRead += take;
      copied += take;
      queuedFrames_ -= take;
      if (front.framesRead == front.frameCount) {
        finished.push_back(std::move(front.onConsumed));
        queue_.pop_front();
      }
    }
    std::fill(out + copied * kChannels, out + frameCount * kChannels, int16_t{0});
    remember(out, frameCount);
    // Raised in the same locked section that empties the queue; otherwise reset() could see no
    // buffers and a count of 0 while these callbacks were still to come.
    callbacksRunning_ += static_cast<int>(finished.size());
  }
  runCallbacks(finished);
  return copied;
}

void AudioStream::attachProducer() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++producers_;
}

void AudioStream::detachProducer() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (producers_ > 0) --producers_;
  framesQueued_.notify_all();
}

bool AudioStream::waitForFrames(size_t frameCount, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Losing the last producer also ends the wait, so the result is read from the frame count again.
  // A negative timeout only polls.
  framesQueued_.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                         [&] { return queuedFrames_ >= frameCount || producers_ == 0; });
  return queuedFrames_ >= frameCount;
}

size_t AudioStream::queuedFrames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queuedFrames_;
}

void AudioStream::latestOutput(int16_t* out, size_t frameCount) const {
  // Asking for 5,000 frames puts 904 frames of silence in front of the 4,096 kept.
  size_t missing = frameCount > kHistoryFrames ? frameCount - kHistoryFrames : 0;
  std::fill(out, out + missing * kChannels, int16_t{0});
  size_t wanted = frameCount - missing;
  std::lock_guard<std::mutex> lock(mutex_);
  // The ring size is added first so that the unsigned subtraction cannot wrap: with the end at 100
  // and 300 wanted, it starts at 3896.
  size_t start = (historyEnd_ + kHistoryFrames - wanted) % kHistoryFrames;
  for (size_t i = 0; i < wanted; ++i) {
    size_t at = (start + i) % kHistoryFrames;
    out[(missing + i) * kChannels] = history_[at * kChannels];
    out[(missing + i) * kChannels + 1] = history_[at * kChannels + 1];
  }
}

void AudioStream::reset() {
  std::vector<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Buffer& buffer : queue_) dropped.push_back(std::move(buffer.onConsumed));
    queue_.clear();
    queuedFrames_ = 0;
    callbacksRunning_ += static_cast<int>(dropped.size());
  }
  runCallbacks(dropped);
  // A read() on the consumer's thread may still be inside the callback of a buffer it
  // finished just before; the caller may free that buffer as soon as we return.
  std::unique_lock<std::mutex> lock(mutex_);
  // Counts callbacks on all threads, so a callback must not call reset(): it would wait for
  // itself.
  callbacksDone_.wait(lock, [&] { return callbacksRunning_ == 0; });
}

// Called with the lock held.
void AudioStream::remember(const int16_t* samples, size_t frameCount) {
  // Of a longer read, only the last kHistoryFrames would survive in the ring, so the rest is
  // skipped.
  size_t skip = frameCount > kHistoryFrames ? frameCount - kHistoryFrames : 0;
  for (size_t i = skip; i < frameCount; ++i) {
    history_[historyEnd_ * kChannels] = samples[i * kChannels];
    history_[historyEnd_ * kChannels + 1] = samples[i * kChannels + 1];
    historyEnd_ = (historyEnd_ + 1) % kHistoryFrames;
  }
}

void AudioStream::runCallbacks(std::vector<std::function<void()>>& callbacks) {
  if (callbacks.empty()) return;
  for (auto& callback : callbacks) {
    if (callback) callback();
  }
  // Lowered for the whole batch at once, after its last callback has returned.
  std::lock_guard<std::mutex> lock(mutex_);
  callbacksRunning_ -= static_cast<int>(callbacks.size());
  if (callbacksRunning_ == 0) callbacksDone_.notify_all();
}

}  // namespace brontavel
