/*
 * Works out how many stereo samples the frames shown so far are owed and reads exactly the part
 * not yet read.
 */
#include "music_in_step.h"

namespace brontavel {

std::vector<int16_t> MusicInStep::pull(AudioStream& audio, int frameNumber) {
  std::vector<int16_t> music;
  // The total is recomputed from the start, so rounding never builds up: at 44,100 Hz and 60
  // frames/s, frame 0 owes 735 samples.
  const uint64_t due = static_cast<uint64_t>(frameNumber + 1) * AudioStream::kSampleRate /
                       static_cast<uint64_t>(framesPerSecond_);
  if (due <= samplesPulled_) return music;
  const size_t count = static_cast<size_t>(due - samplesPulled_);
  music.resize(count * AudioStream::kChannels);
  audio.waitForFrames(count, 2000);
  audio.read(music.data(), count);
  samplesPulled_ = due;
  return music;
}

}  // namespace brontavel
