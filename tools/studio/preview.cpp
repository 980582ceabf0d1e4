/*
 * Plays a demo on an engine thread and publishes its frames as JPEG with their music, for streams
 * that each read at their own pace through a cursor. Callers change the wanted state under one
 * mutex and wake the thread, which runs queued jobs first, then replays or carries on, pacing each
 * shown frame against the clock. Generations tie a request to the frames that show its effect.
 * Single frames play on the caller's thread and videos on a second thread, sharing only the mutex
 * and their bookkeeping with the preview. A further class keeps one such preview for each browser
 * tab and passes edits to all of them.
 */
#include "preview.h"

#include <algorithm>
#include <future>
#include <limits>
#include <memory>

#include "jpeg_frame.h"
#include "music_in_step.h"
#include "platform/audio.h"
#include "play_headless.h"
#include "video_export.h"

namespace brontavel::studio {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kJpegQuality = 85;
// Four seconds of music; a stream that falls further behind loses what was dropped.
constexpr uint64_t kMusicKept = 4 * AudioStream::kSampleRate;  // sample frames
// One below the largest int, so that the frameNumber + 1 in pace() still fits an int.
constexpr int64_t kEndless = std::numeric_limits<int>::max() - 1;
// Behind by more than this, the preview drops the lost time instead of racing to catch up.
constexpr std::chrono::milliseconds kMostBehind{250};
constexpr int kFrameEngines = 4;  // single frames rendered at once

RenderOptions seeded(uint32_t seed) {
  RenderOptions options;
  options.hasSeed = true;
  options.seed = seed;
  return options;
}

// Lowest byte first, whatever the machine's own order: 0x00000280 is written as 80 02 00 00.
void put32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

}  // namespace

// Members are initialised in the order they are declared. The thread is declared after the state
// work() uses, so it must stay below that state in the class.
Preview::Preview(std::vector<uint8_t> block, uint32_t seed)
    : seed_(seed), block_(std::move(block)), thread_([this] { work(); }) {}

Preview::~Preview() { stop(); }

// May be called repeatedly, as the destructor does after an explicit stop. It must not run on the
// engine thread, which cannot join itself. The flag is set under the lock so that a waiter cannot
// test it and then miss the wake-up.
void Preview::stop() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  published_.notify_all();
  frameEngineFree_.notify_all();
  if (thread_.joinable()) thread_.join();
  std::lock_guard video(videoThreadMutex_);
  if (videoThread_.joinable()) videoThread_.join();
}

bool Preview::running() {
  std::lock_guard lock(mutex_);
  return !quit_;
}

bool Preview::watched() {
  std::lock_guard lock(mutex_);
  return watchers_ > 0;
}

// Returns the generation that work() will give the next run. With requested_ at 5 it returns 5,
// and the run then takes 5 and leaves 6. Two restarts before that run begins return the same
// number, as one run serves both.
uint32_t Preview::restart(int64_t frame) {
  startFrame_ = std::max<int64_t>(0, frame);
  runWanted_ = true;
  ended_ = false;
  changed_.notify_all();
  return requested_;
}

uint32_t Preview::showDemo(std::vector<uint8_t> block) {
  std::lock_guard lock(mutex_);
  block_ = std::move(block);
  roundFrames_ = 0;  // the changed schedule's round is learnt again as it plays
  return restart(shown_.frame);
}

uint32_t Preview::seek(int64_t frame) {
  std::lock_guard lock(mutex_);
  // Once the round's length is known, a position past its end wraps: with 600 frames, 1500 becomes
  // 300.
  if (roundFrames_ > 0) frame %= roundFrames_;
  // The engine only plays forwards, so a frame already shown, or a run that is absent or about to
  // be replaced, needs a replay.
  if (!running_ || runWanted_ || frame <= shown_.frame) return restart(frame);
  // Ahead in the round playing: it plays on unseen up to there, no replay from the start.
  skipTo_ = roundStart_ + frame;
  // The same run goes on under a new generation, which makes publish() drop the music from before
  // the jump.
  runGeneration_ = requested_++;
  changed_.notify_all();
  return runGeneration_;
}

uint32_t Preview::play() {
  std::lock_guard lock(mutex_);
  playing_ = true;
  // An ended demo has no run left to resume, so it starts again from frame 0.
  if (ended_) return restart(0);
  changed_.notify_all();
  return shown_.generation;
}

// Calls come in pairs, true and later false; an unmatched one would leave the count wrong and the
// engine playing or idle for good.
void Preview::watch(bool started) {
  std::lock_guard lock(mutex_);
  watchers_ += started ? 1 : -1;
  changed_.notify_all();
}

void Preview::pause() {
  std::lock_guard lock(mutex_);
  playing_ = false;
  changed_.notify_all();
}

PreviewState Preview::state() {
  std::lock_guard lock(mutex_);
  PreviewState state = shown_;
  // publish() does not fill in these two fields of shown_, so they are taken from the live flags.
  state.playing = playing_;
  state.ended = ended_;
  return state;
}

bool Preview::interrupted() const { return quit_ || runWanted_ || !jobs_.empty(); }

void Preview::runJob(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  changed_.notify_all();
}

// The lock is held except while a job or a run is under way. Jobs therefore may call methods that
// lock, such as showDemo(), and the engine can be interrupted.
void Preview::work() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    if (!jobs_.empty()) {
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
      continue;
    }
    if (!runWanted_ || watchers_ == 0) {  // no page, no frames to draw
      changed_.wait(lock);
      continue;
    }
    // Cleared before the run starts, so that a restart asked for during it sets the flag again and
    // interrupts it.
    runWanted_ = false;
    runGeneration_ = requested_++;
    skipTo_ = startFrame_;
    running_ = true;
    // Copied under the lock because showDemo() may replace block_ while this run plays.
    std::vector<uint8_t> block = block_;
    anchorFrame_ = -1;
    lock.unlock();
    run(std::move(block));
    lock.lock();
    running_ = false;
    // The order tells the reasons for a return apart: the end or a new restart goes first, then a
    // waiting job, and only what is left means that the demo ended itself.
    if (quit_ || runWanted_) continue;
    if (!jobs_.empty()) {
      restart(shown_.frame);  // carries on where it was once the jobs are done
      continue;
    }
    ended_ = true;
  }
  jobs_.clear();  // their waiters see a broken promise
}

void Preview::run(std::vector<uint8_t> block) {
  Demo demo;
  demo.slots = std::move(block);
  demo.framesPerSecond = DemoFrameRate(demo.slots.data());
  const int framesPerSecond = demo.framesPerSecond;
  auto stop = [this] {
    std::lock_guard lock(mutex_);
    return interrupted();
  };
  // The run's first start-over ends the demo's first round, which the preview's time wraps at.
  auto startedOver = [this](int frameNumber) {
    std::lock_guard lock(mutex_);
    // With start-overs at frames 600 and 1200, the first sets the round's length to 600 and the
    // second only moves roundStart_.
    if (roundStart_ == 0) roundFrames_ = frameNumber;
    roundStart_ = frameNumber;
  };
  // Up to the frame asked for the demo plays unseen, and undrawn unless that is not exact.
  for (bool drawAll : {false, true}) {
    {
      std::lock_guard lock(mutex_);
      // Each pass counts its frames from zero again, so the round start of the pass before no
      // longer applies.
      roundStart_ = 0;
    }
    MusicInStep music(framesPerSecond);
    auto onFrame = [&](const Surface& frame, int frameNumber, HeadlessBackend& backend) {
      // Pulled before the skip test, so the music advances through unseen frames too; their
      // samples are discarded.
      const std::vector<int16_t> samples = music.pull(backend.audio(), frameNumber);
      std::unique_lock lock(mutex_);
      // Read again at every frame, since seek() can raise skipTo_ in the middle of a run.
      if (frameNumber < skipTo_) return;
      // Taken under the same lock as the skip test, so a seek in between cannot put its new
      // generation on a frame from before the jump.
      const uint32_t generation = runGeneration_;
      lock.unlock();
      publish(frame, samples, frameNumber, generation, framesPerSecond);
      pace(frameNumber, framesPerSecond);
    };
    auto firstDrawn = [&]() -> int64_t {
      if (drawAll) return 0;
      std::lock_guard lock(mutex_);
      return skipTo_;
    };
    // A pass reported as not exact is played again from the start with every frame drawn.
    if (!PlayHeadless(demo, seeded(seed_), kEndless, onFrame, stop, firstDrawn, startedOver).notExact)
      return;
  }
}

void Preview::publish(const Surface& frame, const std::vector<int16_t>& music, int frameNumber,
                      uint32_t generation, int framesPerSecond) {
  // Encoded before the lock is taken, so that streams and requests do not wait for it.
  std::vector<uint8_t> jpeg = EncodeJpeg(frame, kJpegQuality);
  std::lock_guard lock(mutex_);
  // Positions count sample frames, not values: a start of 1000 with 1600 stereo values ends at
  // 1800. They keep growing when the buffer is cleared, so a cursor never meets a position used
  // twice.
  const uint64_t musicEnd = musicStart_ + music_.size() / AudioStream::kChannels;
  if (generation != shown_.generation) {
    music_.clear();  // the music of another moment
    musicStart_ = musicEnd;
  }
  latestMusicStart_ = musicEnd;
  music_.insert(music_.end(), music.begin(), music.end());
  const uint64_t kept = music_.size() / AudioStream::kChannels;
  if (kept > kMusicKept) {
    music_.erase(music_.begin(), music_.begin() + (kept - kMusicKept) * AudioStream::kChannels);
    // Moves by as much as was erased, to stay the position of music_[0].
    musicStart_ += kept - kMusicKept;
  }
  jpeg_ = std::move(jpeg);
  // Run frame 1500 in a round that began at 1200 is shown as 300.
  shown_.frame = frameNumber - roundStart_;
  shown_.generation = generation;
  shown_.framesPerSecond = framesPerSecond;
  ++sequence_;
  published_.notify_all();
}

// Holds the engine until the next frame is due, or while paused or unwatched.
void Preview::pace(int frameNumber, int framesPerSecond) {
  std::unique_lock lock(mutex_);
  // A seek ahead puts skipTo_ past this frame, which ends the wait at once.
  while (!interrupted() && skipTo_ <= frameNumber) {
    if (!playing_ || watchers_ == 0) {
      changed_.wait(lock);
      // Drops the anchor after a pause, so the time spent paused does not count as being late.
      anchorFrame_ = -1;
      continue;
    }
    const Clock::time_point now = Clock::now();
    if (anchorFrame_ < 0) {
      anchorFrame_ = frameNumber;
      anchorTime_ = now;
    }
    // Due times count from the anchor, so small delays do not add up. At 50 frames per second,
    // anchored at frame 100, frame 104 is held until 5/50 s, or 100 ms, after the anchor.
    const Clock::time_point due =
        anchorTime_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                          static_cast<double>(frameNumber + 1 - anchorFrame_) / framesPerSecond));
    if (now >= due) {
      // A smaller delay keeps the anchor, and the following frames return at once until they have
      // caught up.
      if (now - due > kMostBehind) anchorFrame_ = -1;
      return;
    }
    changed_.wait_until(lock, due);
  }
}

// A packet: six little-endian 32-bit words (generation, frame number, frames per second,
// JPEG bytes, stereo sample frames, 1 while playing), the JPEG, then 16-bit samples.
bool Preview::nextPacket(StreamCursor& cursor, std::string& packet,
                         std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  // Only the newest frame is kept, so a slow stream skips pictures but still gets the music since
  // its cursor.
  published_.wait_for(lock, wait, [&] { return quit_ || sequence_ > cursor.sequence; });
  if (quit_ || sequence_ <= cursor.sequence) return false;
  // A new cursor has generation 0, while runs start at 1, so it lands here too. It begins with the
  // latest frame's music, as does one whose position has left the buffer.
  if (cursor.generation != shown_.generation || cursor.audioPosition < musicStart_) {
    cursor.audioPosition = latestMusicStart_;
  }
  const uint64_t musicEnd = musicStart_ + music_.size() / AudioStream::kChannels;
  const uint64_t frames = musicEnd - cursor.audioPosition;
  packet.clear();
  put32(packet, shown_.generation);
  put32(packet, static_cast<uint32_t>(shown_.frame));
  put32(packet, static_cast<uint32_t>(shown_.framesPerSecond));
  put32(packet, static_cast<uint32_t>(jpeg_.size()));
  put32(packet, static_cast<uint32_t>(frames));
  put32(packet, playing_ ? 1 : 0);
  packet.append(reinterpret_cast<const char*>(jpeg_.data()), jpeg_.size());
  const int16_t* samples =
      music_.data() + (cursor.audioPosition - musicStart_) * AudioStream::kChannels;
  packet.append(reinterpret_cast<const char*>(samples),
                frames * AudioStream::kChannels * sizeof(int16_t));
  cursor = {sequence_, shown_.generation, musicEnd};
  return true;
}

// The job may hold work by reference because this call blocks until it is done. The promise is
// shared because std::function needs a copyable callable. Calling this from the engine thread
// would wait for itself.
void Preview::exclusive(const std::function<void()>& work) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  runJob([&work, done] {
    try {
      work();
      done->set_value();
    } catch (...) {
      done->set_exception(std::current_exception());
    }
  });
  finished.get();
}

FrameRender Preview::renderFrame(std::vector<uint8_t> block, int64_t frameNumber,
                                 const std::string& client) {
  uint64_t ticket;
  {
    std::lock_guard lock(mutex_);
    ticket = ++frameTickets_;
    // Replaces the client's earlier ticket: once 8 is stored, the render holding 7 finds itself
    // cancelled.
    if (!client.empty()) latestFrameOf_[client] = ticket;
  }
  frameEngineFree_.notify_all();  // a request of this client that waits for an engine ends
  auto cancelled = [&] {  // with the lock held
    if (quit_ || client.empty()) return quit_;
    const auto latest = latestFrameOf_.find(client);
    // A missing entry also means cancelled, because a later request has then finished and erased
    // it.
    return latest == latestFrameOf_.end() || latest->second != ticket;
  };
  auto superseded = [&] {
    std::lock_guard lock(mutex_);
    return cancelled();
  };
  {
    // A few engines at once: each holds a copy of the demo and plays it on a core.
    std::unique_lock lock(mutex_);
    // A cancelled request is counted in as well, to match the decrement at the end, and then
    // leaves the loop below without playing.
    frameEngineFree_.wait(lock, [&] { return frameEngines_ < kFrameEngines || cancelled(); });
    ++frameEngines_;
  }
  Demo demo;
  demo.slots = std::move(block);
  demo.framesPerSecond = DemoFrameRate(demo.slots.data());
  FrameRender render;
  // The first pass draws only the frame wanted; if that is not exact, the second draws from frame
  // 0.
  for (int64_t firstDrawn : {frameNumber, int64_t{0}}) {
    if (superseded()) break;
    MusicInStep music(demo.framesPerSecond);
    const HeadlessRun run = PlayHeadless(
        demo, seeded(seed_), frameNumber + 1,
        [&](const Surface& shown, int number, HeadlessBackend& backend) {
          music.pull(backend.audio(), number);  // what the spectrum analyser sees
          if (number == frameNumber) render.frame = shown;
        },
        superseded, [&] { return firstDrawn; });
    if (!run.notExact) break;
  }
  std::lock_guard lock(mutex_);
  --frameEngines_;
  frameEngineFree_.notify_all();
  // Decided under the same lock as the erase, so a newer request's ticket is not removed.
  render.superseded = cancelled();
  if (!client.empty() && !render.superseded) latestFrameOf_.erase(client);
  if (render.superseded) render.frame = Surface();
  return render;
}

bool Preview::startVideo(std::vector<uint8_t> block, const std::string& path, int64_t frames) {
  std::lock_guard starting(videoThreadMutex_);
  {
    std::lock_guard lock(mutex_);
    // stop() sets quit_ before it takes videoThreadMutex_, so either the end is seen here or
    // stop() joins the new thread.
    if (video_.running || quit_) return false;
    video_ = {true, 0, frames, {}, {}};
  }
  // Assigning to a thread that is still joinable would terminate the program.
  if (videoThread_.joinable()) videoThread_.join();  // the last video's, ended
  videoThread_ = std::thread([this, path, frames, block = std::move(block)]() mutable {
    Demo demo;
    demo.slots = std::move(block);
    demo.framesPerSecond = DemoFrameRate(demo.slots.data());
    VideoSettings settings;
    settings.path = path;
    settings.threads = 4;
    settings.framesPerSecond = demo.framesPerSecond;
    settings.sampleRate = AudioStream::kSampleRate;
    VideoExport video(settings);
    std::string error;
    if (video.open(error)) {
      MusicInStep music(demo.framesPerSecond);
      auto onFrame = [&](const Surface& frame, int number, HeadlessBackend& backend) {
        video.add(frame, music.pull(backend.audio(), number));
        std::lock_guard lock(mutex_);
        // Frame numbers start at 0, so after frame 0 one is done.
        video_.done = number + 1;
      };
      auto stop = [&] {
        std::lock_guard lock(mutex_);
        return quit_ || video.failed();
      };
      PlayHeadless(demo, seeded(seed_), frames, onFrame, stop);
      bool quitting;
      {
        std::lock_guard lock(mutex_);
        quitting = quit_;
      }
      if (quitting) {
        video.abandon();
        error = "the studio ended before the video was finished";
      } else {
        video.finish(error);
      }
    }
    std::lock_guard lock(mutex_);
    video_.running = false;
    // The file is named only when no error was left, so readers do not see the path of an
    // unfinished video.
    if (error.empty()) {
      video_.file = path;
    } else {
      video_.error = error;
    }
  });
  return true;
}

VideoProgress Preview::videoProgress() {
  std::lock_guard lock(mutex_);
  return video_;
}

// The shared preview copies the member block_, declared before it, because the parameter has been
// moved from by then.
TabPreviews::TabPreviews(std::vector<uint8_t> block, uint32_t seed)
    : seed_(seed), block_(std::move(block)), shared_(std::make_shared<Preview>(block_, seed)) {}

TabPreviews::~TabPreviews() { stop(); }

std::shared_ptr<Preview> TabPreviews::of(const std::string& tab) {
  std::lock_guard lock(mutex_);
  if (tab.empty() || stopped_) return shared_;
  if (auto found = tabs_.find(tab); found != tabs_.end()) return found->second;
  if (tabs_.size() >= kMostTabs) {
    // Takes the first unwatched tab in name order, not the oldest.
    auto idle = std::find_if(tabs_.begin(), tabs_.end(),
                             [](const auto& entry) { return !entry.second->watched(); });
    if (idle == tabs_.end()) return shared_;
    idle->second->stop();  // a request still holding it sees it ended
    tabs_.erase(idle);
  }
  return tabs_[tab] = std::make_shared<Preview>(block_, seed_);
}

uint32_t TabPreviews::showDemo(const std::vector<uint8_t>& block, const std::string& tab) {
  std::lock_guard lock(mutex_);
  block_ = block;
  // Also the answer for a tab without a preview of its own, since of() gives it the shared one.
  uint32_t shown = shared_->showDemo(block);
  for (auto& [name, preview] : tabs_) {
    const uint32_t generation = preview->showDemo(block);
    if (name == tab) shown = generation;
  }
  return shown;
}

void TabPreviews::stop() {
  // Stopped without the lock: an edit running on the shared preview's thread may be waiting
  // for it in showDemo.
  std::vector<std::shared_ptr<Preview>> previews{shared_};
  {
    std::lock_guard lock(mutex_);
    // Set under the lock that guards the list, so of() adds no preview after it has been copied.
    stopped_ = true;
    for (auto& [name, preview] : tabs_) previews.push_back(preview);
  }
  for (const std::shared_ptr<Preview>& preview : previews) preview->stop();
}

}  // namespace brontavel::studio
