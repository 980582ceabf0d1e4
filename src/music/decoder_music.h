// The host's music decoders as the system libraries use them: open from memory (the bytes
// are copied, so the caller may release them at once), render 44,100 Hz interleaved stereo
// signed 16-bit frames, fewer than asked only once the music has ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace brontavel {

class MusicDecoder {
 public:
  static constexpr int kSampleRate = 44100;
  virtual ~MusicDecoder() = default;
  virtual size_t render(int16_t* frames, size_t frameCount) = 0;
};

// Tracker modules of every kind libopenmpt reads, looping forever the way the module says.
std::unique_ptr<MusicDecoder> OpenModuleDecoder(const uint8_t* data, size_t size);

// PSID and RSID tunes, starting with the song the file names as its start song; nullptr for
// a tune whose header SidHeaderProblem refuses.
std::unique_ptr<MusicDecoder> OpenSidDecoder(const uint8_t* data, size_t size);

}  // namespace brontavel
