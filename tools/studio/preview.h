// The engines inside the studio. One thread plays the demo on the headless backend's virtual
// clock, paced to the wall clock, and hands its frames and music to the preview streams. An
// edit or a jump back replays the demo from its start, unseen and undrawn, up to the frame
// wanted, so the preview shows the changed demo at the same moment of its round; a jump
// ahead plays on unseen. Single frames and videos run engines of their own beside it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/surface.h"

namespace brontavel::studio {

struct PreviewState {
  bool playing = true;
  bool ended = false;     // the demo ended itself (an end code); play or a jump replays it
  int64_t frame = 0;      // the frame shown last, counted from the start of its round
  int framesPerSecond = 0;
  uint32_t generation = 0;  // of the frame shown last
};

struct VideoProgress {
  bool running = false;
  int64_t done = 0, total = 0;
  std::string file, error;  // file: the finished video's path
};

// A single frame asked for: the frame (empty when the demo ends before it), or superseded
// when a later request of the same client, or the studio's end, cancelled it.
struct FrameRender {
  Surface frame;
  bool superseded = false;
};

// Where a stream stands: the last frame it sent and the music it has sent up to.
struct StreamCursor {
  uint64_t sequence = 0;
  uint32_t generation = 0;
  uint64_t audioPosition = 0;
};

class Preview {
 public:
  // block: the slot block to play (kSlotBlockSize bytes); seed: the random seed of every run.
  Preview(std::vector<uint8_t> block, uint32_t seed);
  ~Preview();
  Preview(const Preview&) = delete;
  Preview& operator=(const Preview&) = delete;

  // Each returns the generation whose frames show the change.
  uint32_t showDemo(std::vector<uint8_t> block);  // at the frame shown now
  uint32_t seek(int64_t frame);
  uint32_t play();
  void pause();
  PreviewState state();

  // Runs work on the engine thread between two runs of the preview and waits for it; what
  // it throws is thrown here.
  void exclusive(const std::function<void()>& work);
  // The frame a render of block shows at frameNumber, played on the calling thread by an
  // engine of its own beside the preview's; a few run at once, others wait their turn. A
  // client (a page's tab) has one frame rendered at a time: its next request cancels the
  // one before.
  FrameRender renderFrame(std::vector<uint8_t> block, int64_t frameNumber,
                          const std::string& client = {});
  // Starts a video of block's first frames on a thread and engine of its own, beside the
  // preview; false when one runs.
  bool startVideo(std::vector<uint8_t> block, const std::string& path, int64_t frames);
  VideoProgress videoProgress();

  // The demo plays only while a stream is watched: no page, no frames to draw.
  void watch(bool started);

  // A packet of the stream (see preview.cpp) for the next frame after the cursor's, waiting
  // up to wait; false when none came or the preview is ending.
  bool nextPacket(StreamCursor& cursor, std::string& packet, std::chrono::milliseconds wait);
  void stop();  // ends the streams and the engine thread
  bool running();
  bool watched();  // a stream reads it

 private:
  uint32_t restart(int64_t frame);  // with the lock held
  void work();
  void run(std::vector<uint8_t> block);
  void publish(const Surface& frame, const std::vector<int16_t>& music, int frameNumber,
               uint32_t generation, int framesPerSecond);
  void pace(int frameNumber, int framesPerSecond);
  bool interrupted() const;  // with the lock held
  void runJob(std::function<void()> job);

  const uint32_t seed_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint8_t> block_;
  bool quit_ = false;
  bool runWanted_ = true;
  bool playing_ = true;
  int watchers_ = 0;
  bool ended_ = false;
  int64_t startFrame_ = 0;
  uint32_t requested_ = 1;  // the next generation given out
  // The run playing: whether one is, its frames' generation and the first frame it shows.
  bool running_ = false;
  uint32_t runGeneration_ = 0;
  int64_t skipTo_ = 0;
  // The preview's time is the schedule's: frames from the start of the round playing, which
  // begins at roundStart_ of the run; roundFrames_ is the first round's length once seen.
  int64_t roundStart_ = 0;
  int64_t roundFrames_ = 0;
  std::deque<std::function<void()>> jobs_;
  VideoProgress video_;

  // The pacing anchor: when frame anchorFrame_ was due.
  std::chrono::steady_clock::time_point anchorTime_;
  int64_t anchorFrame_ = -1;

  // What the streams read.
  std::condition_variable published_;
  std::vector<uint8_t> jpeg_;
  PreviewState shown_;
  uint64_t sequence_ = 0;
  std::vector<int16_t> music_;   // interleaved stereo, the last few seconds
  uint64_t musicStart_ = 0;      // position (sample frames) of music_[0]
  uint64_t latestMusicStart_ = 0;  // where the last frame's music begins

  // Single frames: the latest request of each client that has one running.
  uint64_t frameTickets_ = 0;
  std::map<std::string, uint64_t> latestFrameOf_;
  int frameEngines_ = 0;  // running
  std::condition_variable frameEngineFree_;

  std::thread thread_;
  std::mutex videoThreadMutex_;  // starting a video, and joining its thread
  std::thread videoThread_;
};

// One preview per tab of the page, so that each plays, pauses and seeks on its own while an
// edit shows in all of them. Requests that name no tab share the tab "", which also renders
// the single frames and videos. A tab's preview is made at its first use, playing the demo
// shown; past kMostTabs tabs one that no stream watches makes room, and when every one is
// watched the newcomer shares the tab "".
class TabPreviews {
 public:
  static constexpr size_t kMostTabs = 8;

  TabPreviews(std::vector<uint8_t> block, uint32_t seed);
  ~TabPreviews();

  std::shared_ptr<Preview> of(const std::string& tab);
  Preview& shared() { return *shared_; }
  // Shows block in every tab's preview; returns the generation that shows it in tab's.
  uint32_t showDemo(const std::vector<uint8_t>& block, const std::string& tab);
  void stop();

 private:
  const uint32_t seed_;
  std::mutex mutex_;
  std::vector<uint8_t> block_;  // the demo shown
  std::shared_ptr<Preview> shared_;
  std::map<std::string, std::shared_ptr<Preview>> tabs_;
  bool stopped_ = false;
};

}  // namespace brontavel::studio
