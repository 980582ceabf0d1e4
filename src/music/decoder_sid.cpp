#include <sidplayfp/SidConfig.h>
#include <sidplayfp/SidInfo.h>
#include <sidplayfp/SidTune.h>
#include <sidplayfp/builders/residfp.h>
#include <sidplayfp/sidplayfp.h>

#include "music/decoder_music.h"
#include "music/sid_header.h"

namespace brontavel {
namespace {

class SidDecoder : public MusicDecoder {
 public:
  SidDecoder(const uint8_t* data, size_t size)
      : tune_(data, static_cast<uint_least32_t>(size)), chips_("brontavel") {}

  bool start() {
    if (!tune_.getStatus()) return false;
    tune_.selectSong(0);  // the file's own start song
    // The chips must exist before the configuration that points to them is applied.
    chips_.create(engine_.info().maxsids());
    if (!chips_.getStatus()) return false;
    SidConfig config = engine_.config();
    config.frequency = kSampleRate;
    config.playback = SidConfig::STEREO;
    config.sidEmulation = &chips_;
    return engine_.config(config) && engine_.load(&tune_);
  }

  size_t render(int16_t* frames, size_t frameCount) override {
    // The engine counts single samples, two per stereo frame: 512 frames ask for 1,024 samples.
    auto samples = engine_.play(frames, static_cast<uint_least32_t>(frameCount * 2));
    return samples / 2;
  }

 private:
  SidTune tune_;
  ReSIDfpBuilder chips_;
  // Declared last, so destroyed first, while the tune and chips it points to still exist.
  sidplayfp engine_;
};

}  // namespace

std::unique_ptr<MusicDecoder> OpenSidDecoder(const uint8_t* data, size_t size) {
  // The decoder reads where the header points without checking it against the bytes given.
  if (!SidHeaderProblem(data, size).empty()) return nullptr;
  auto decoder = std::make_unique<SidDecoder>(data, size);
  if (!decoder->start()) return nullptr;
  return decoder;
}

}  // namespace brontavel
