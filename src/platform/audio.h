// The sound path between the music player (producer, on the player's own thread) and the
// audio device (consumer: the SDL audio callback, or the headless renderer pulling).
// 44,100 Hz, stereo, signed 16-bit, frames interleaved left/right. Thread-safe.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace brontavel {

class AudioStream {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;
  // How much of the output latestOutput can hand back.
  static constexpr size_t kHistoryFrames = 4096;

  AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  // Queues frameCount frames. The samples are not copied: the caller keeps them alive and
  // unchanged until onConsumed has run. onConsumed runs exactly once, on the consumer's
  // thread when the last frame has been read, or on the thread calling reset().
  void write(const int16_t* frames, size_t frameCount, std::function<void()> onConsumed);

  // Fills exactly frameCount frames, silence where nothing is queued; returns how many
  // frames came from queued buffers. Callbacks of finished buffers run before it returns,
  // outside the lock.
  size_t read(int16_t* out, size_t frameCount);

  // A producer (the open wave device) says while it is there, so that a run without music
  // never waits for samples that cannot come.
  void attachProducer();
  void detachProducer();

  // Waits until at least frameCount frames are queued, no producer is attached, or timeoutMs
  // has passed; true when the frames are there. A producer only keeps so many frames queued
  // (the carried player 4,096 at least), so ask for a chunk no larger than that.
  bool waitForFrames(size_t frameCount, int timeoutMs);

  size_t queuedFrames() const;

  // The most recent frameCount frames handed out by read(), oldest first, silence included;
  // zeros before the first read or beyond kHistoryFrames.
  void latestOutput(int16_t* out, size_t frameCount) const;

  // Drops everything queued and runs the callbacks of the dropped buffers. When it returns,
  // no callback of a buffer queued before the call is still running anywhere.
  void reset();

 private:
  struct Buffer {
    const int16_t* samples;
    size_t frameCount;
    size_t framesRead;
    std::function<void()> onConsumed;
  };

  void remember(const int16_t* samples, size_t frameCount);
  void runCallbacks(std::vector<std::function<void()>>& callbacks);

  mutable std::mutex mutex_;
  std::condition_variable framesQueued_;
  std::condition_variable callbacksDone_;
  std::deque<Buffer> queue_;
  size_t queuedFrames_ = 0;
  int callbacksRunning_ = 0;
  int producers_ = 0;
  std::vector<int16_t> history_;
  size_t historyEnd_ = 0;
};

}  // namespace brontavel
