// The music of a headless run in step with its frames: once frame n has been shown,
// 44,100 × (n + 1) / frame rate samples have been read from the audio stream. Reading them
// is what the spectrum analyser sees, so every headless run reads them, written or not.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio.h"

namespace brontavel {

class MusicInStep {
 public:
  explicit MusicInStep(int framesPerSecond) : framesPerSecond_(framesPerSecond) {}

  // The stereo samples due once frameNumber has been shown (empty when none are due); waits
  // for the music thread to queue them.
  std::vector<int16_t> pull(AudioStream& audio, int frameNumber);

 private:
  int framesPerSecond_;
  uint64_t samplesPulled_ = 0;
};

}  // namespace brontavel
