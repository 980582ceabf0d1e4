/*
 * Drives AudioStream through its two ends: write queues interleaved left and right 16-bit frames
 * with an optional callback, and read takes them out in order. When the queue runs short, read
 * fills the remainder with silence and returns the count of real frames. A buffer's callback runs
 * once, when its last frame is read or when reset drops it. The later tests put the producer on
 * its own thread, where attachProducer has to come before a wait that should block.
 */
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace brontavel {
namespace {

// Frame i of a buffer made by rampFrames holds (base + i, -(base + i)).
std::vector<int16_t> rampFrames(int base, size_t frameCount) {
  // The left sample identifies the frame and the right is its negative, so a swapped channel or a
  // shift by one sample shows up in a comparison.
  std::vector<int16_t> samples;
  for (size_t i = 0; i < frameCount; ++i) {
    samples.push_back(static_cast<int16_t>(base + i));
    samples.push_back(static_cast<int16_t>(-(base + static_cast<int>(i))));
  }
  return samples;
}

TEST(AudioStream, ReadsQueuedBuffersInOrderThenSilence) {
  // Five frames are queued and four read, so one read spans the buffer boundary: three frames from
  // the first, one from the second. Only the first callback may have run by then.
  AudioStream stream;
  auto first = rampFrames(100, 3);
  auto second = rampFrames(200, 2);
  int firstDone = 0, secondDone = 0;
  stream.write(first.data(), 3, [&] { ++firstDone; });
  stream.write(second.data(), 2, [&] { ++secondDone; });
  EXPECT_EQ(stream.queuedFrames(), 5u);

  std::vector<int16_t> out(4 * 2);
  EXPECT_EQ(stream.read(out.data(), 4), 4u);
  EXPECT_EQ(out, (std::vector<int16_t>{100, -100, 101, -101, 102, -102, 200, -200}));
  EXPECT_EQ(firstDone, 1);
  EXPECT_EQ(secondDone, 0);

  // Filling with 7 proves that read itself writes the zeros after the one frame that is left.
  std::vector<int16_t> rest(3 * 2, 7);
  EXPECT_EQ(stream.read(rest.data(), 3), 1u);
  EXPECT_EQ(rest, (std::vector<int16_t>{201, -201, 0, 0, 0, 0}));
  EXPECT_EQ(secondDone, 1);
  EXPECT_EQ(stream.queuedFrames(), 0u);

  // Reading an empty queue must not run either callback again.
  stream.read(rest.data(), 3);
  EXPECT_EQ(firstDone, 1);
  EXPECT_EQ(secondDone, 1);
}

TEST(AudioStream, ResetReturnsEveryQueuedBufferOnce) {
  AudioStream stream;
  auto samples = rampFrames(1, 10);
  int done = 0;
  stream.write(samples.data(), 10, [&] { ++done; });
  // The same memory is queued twice on purpose: callbacks belong to the write, not to the address.
  stream.write(samples.data(), 10, [&] { ++done; });
  std::vector<int16_t> out(4 * 2);
  stream.read(out.data(), 4);  // the first buffer is now partly played
  stream.reset();
  EXPECT_EQ(done, 2);
  EXPECT_EQ(stream.queuedFrames(), 0u);
  EXPECT_EQ(stream.read(out.data(), 4), 0u);
  EXPECT_EQ(done, 2);
}

TEST(AudioStream, EmptyBufferIsFinishedAtOnce) {
  AudioStream stream;
  int done = 0;
  // No read or reset follows, so the callback has to run inside write.
  stream.write(nullptr, 0, [&] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_EQ(stream.queuedFrames(), 0u);
}

TEST(AudioStream, LatestOutputHoldsTheMostRecentFramesSilenceIncluded) {
  AudioStream stream;
  // The 9s must be overwritten although nothing has been read yet.
  std::vector<int16_t> latest(4 * 2, 9);
  stream.latestOutput(latest.data(), 4);
  EXPECT_EQ(latest, std::vector<int16_t>(8, 0));

  auto samples = rampFrames(10, 3);
  stream.write(samples.data(), 3, nullptr);
  std::vector<int16_t> out(2 * 2);
  stream.read(out.data(), 2);
  stream.latestOutput(latest.data(), 4);
  EXPECT_EQ(latest, (std::vector<int16_t>{0, 0, 0, 0, 10, -10, 11, -11}));
  // One frame was left for a read of two, so the history gains frame 12 and then one of silence.
  stream.read(out.data(), 2);
  stream.latestOutput(latest.data(), 4);
  EXPECT_EQ(latest, (std::vector<int16_t>{10, -10, 11, -11, 12, -12, 0, 0}));
}

TEST(AudioStream, LatestOutputWrapsAroundItsHistory) {
  AudioStream stream;
  const size_t total = AudioStream::kHistoryFrames + 5;
  auto samples = rampFrames(0, total);
  stream.write(samples.data(), total, nullptr);
  std::vector<int16_t> out(total * 2);
  stream.read(out.data(), total);

  // With K for kHistoryFrames, frames 0 to K+4 were read and frames 5 to K+4 are kept. Asking for
  // K+1 frames therefore gives one silent frame, then 5 at index 2, the left sample of the second
  // frame.
  std::vector<int16_t> latest((AudioStream::kHistoryFrames + 1) * 2, 9);
  stream.latestOutput(latest.data(), AudioStream::kHistoryFrames + 1);
  EXPECT_EQ(latest[0], 0);  // older than the history keeps
  EXPECT_EQ(latest[2], 5);  // the oldest frame kept
  EXPECT_EQ(latest.back(), -static_cast<int>(total - 1));
}

TEST(AudioStream, WaitForFramesSeesAnotherThreadsWrite) {
  AudioStream stream;
  stream.attachProducer();
  EXPECT_FALSE(stream.waitForFrames(1, 0));
  auto samples = rampFrames(0, 64);
  std::thread producer([&] {
    stream.write(samples.data(), 32, nullptr);
    // Offset 64 counts samples, which is 32 frames. The wait below needs both writes to succeed.
    stream.write(samples.data() + 64, 32, nullptr);
  });
  EXPECT_TRUE(stream.waitForFrames(64, 10000));
  producer.join();
  EXPECT_FALSE(stream.waitForFrames(65, 0));
}

// Waits here are unbounded: a stream that waited for a missing producer would hang the test.
TEST(AudioStream, WithoutAProducerNothingIsWaitedFor) {
  constexpr int kForever = std::numeric_limits<int>::max();
  AudioStream stream;
  auto samples = rampFrames(0, 8);
  stream.write(samples.data(), 8, nullptr);
  EXPECT_TRUE(stream.waitForFrames(8, kForever)) << "queued frames are there all the same";
  EXPECT_FALSE(stream.waitForFrames(9, kForever));

  stream.attachProducer();
  // Starts as true so that the false checked below must come from the wait.
  bool gotFrames = true;
  std::thread consumer([&] { gotFrames = stream.waitForFrames(9, kForever); });
  // This may run before the consumer has begun to wait or after; the result must be false in both
  // orders.
  stream.detachProducer();  // the producer goes away while the consumer waits
  consumer.join();
  EXPECT_FALSE(gotFrames);
}

TEST(AudioStream, ProducerAndConsumerThreadsHandOverEveryFrame) {
  AudioStream stream;
  stream.attachProducer();
  constexpr int kBuffers = 200;
  constexpr size_t kFrames = 100;
  std::vector<std::vector<int16_t>> buffers;
  for (int b = 0; b < kBuffers; ++b) buffers.push_back(rampFrames(b, kFrames));
  std::atomic<int> done{0};
  std::thread producer([&] {
    for (auto& buffer : buffers) stream.write(buffer.data(), kFrames, [&] { ++done; });
  });
  std::vector<int16_t> out(kFrames * 2);
  size_t heard = 0;
  long sum = 0;
  while (heard < kBuffers * kFrames) {
    // The result can be ignored, since a timeout only makes the next read short and the loop goes
    // on.
    stream.waitForFrames(kFrames, 10000);
    heard += stream.read(out.data(), kFrames);
    // Adds up the whole block even after a short read, because the silent frames add zero.
    for (size_t i = 0; i < kFrames; ++i) sum += out[i * 2];
  }
  producer.join();
  EXPECT_EQ(done.load(), kBuffers);
  long expected = 0;
  // Buffer b adds 100 * b + 4950 to the sum, 2,980,000 over the 200 buffers. A lost or repeated
  // frame would normally change that total.
  for (int b = 0; b < kBuffers; ++b) expected += b * static_cast<long>(kFrames) + kFrames * (kFrames - 1) / 2;
  EXPECT_EQ(sum, expected);
}

}  // namespace
}  // namespace brontavel
