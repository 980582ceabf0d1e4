// The carried player and spectrum libraries, mapped by the loader over the built-in system
// libraries, playing the music made by tools/musicgen into an audio stream that the test pulls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../../tools/musicgen/tracker_music.h"
#include "music/library_loader.h"
#include "music/system_libraries.h"
#include "platform/audio.h"
#include "support/programs.h"
#include "support/slot_image.h"
#include "support/sound.h"

namespace brontavel {
namespace {

using PlayFunction = int32_t(__attribute__((ms_abi)) *)(const void* data, int32_t length);
using StopFunction = void(__attribute__((ms_abi)) *)();
using SpectrumFunction = const int16_t*(__attribute__((ms_abi)) *)();

constexpr size_t kChunkFrames = 1024;  // below what the player keeps queued
// About 86.13 Hz per spectrum band, so 440 Hz falls at 5.1.
constexpr double kBandWidth = 44100.0 / 512;

// One piece of music with the frequency that a listener should measure in it.
struct Tone {
  const char* name;
  std::vector<uint8_t> music;
  double frequency;
};

std::vector<Tone> Tones() {
  using namespace musicgen;
  // The register holds a whole number, so the expected pitch is computed back from it and not
  // taken as exactly 440.
  uint16_t sidRegister = SidFrequencyRegister(440.0);
  return {
      {"mod", ToneMod(21), ToneModFrequency(kPeriods[21])},
      {"mod_high", ToneMod(33), ToneModFrequency(kPeriods[33])},
      {"xm", ToneXm(kXmMiddleNote + 12), ToneXmFrequency(kXmMiddleNote + 12)},
      {"xm_low", ToneXm(kXmMiddleNote - 5), ToneXmFrequency(kXmMiddleNote - 5)},
      {"psid", ToneSid(sidRegister), SidToneFrequency(sidRegister)},
      {"rsid", ToneSid(sidRegister, true), SidToneFrequency(sidRegister)},
  };
}

// Mono (left + right), as many frames as asked, waiting for the player as the headless
// renderer does.
std::vector<double> Pull(AudioStream& audio, size_t frames) {
  std::vector<double> mono;
  std::vector<int16_t> chunk(kChunkFrames * 2);
  // Whole chunks are read even when fewer frames are needed. For 22050 frames the 22nd chunk gives
  // 546 and its other 478 are dropped, so consecutive calls may leave a gap.
  while (mono.size() < frames) {
    // A failed wait ends the pull early, so a result shorter than asked is how callers notice that
    // the player stopped.
    if (!audio.waitForFrames(kChunkFrames, 10000)) break;
    audio.read(chunk.data(), kChunkFrames);
    for (size_t i = 0; i < kChunkFrames && mono.size() < frames; ++i) mono.push_back(chunk[2 * i] + chunk[2 * i + 1]);
  }
  return mono;
}

using test::Loudness;

// Zero crossings of a held tone, its mean removed.
double ToneFrequency(const std::vector<double>& mono) {
  // The mean is removed because a tone sitting wholly above zero would otherwise have no
  // crossings. The input must not be empty, as both divisions use its size.
  double mean = 0;
  for (double x : mono) mean += x;
  mean /= mono.size();
  int crossings = 0;
  for (size_t i = 1; i < mono.size(); ++i) crossings += (mono[i - 1] < mean) != (mono[i] < mean);
  // Two crossings make one cycle. Over 22050 frames, half a second, 440 crossings give 440 Hz, and
  // one crossing more or less shifts the result by 1 Hz. A waveform that crosses its mean more
  // than twice per cycle would read too high.
  return crossings / 2.0 / (mono.size() / 44100.0);
}

// Both libraries are mapped over one system object bound to one stream, so what the player queues
// is what Pull hears and what the spectrum library analyses. The fixture is rebuilt for each test,
// so no test inherits queued sound or history.
class CarriedLibraries : public ::testing::Test {
 protected:
  void SetUp() override {
    player = Map(test::kPlayerLibrary);
    spectrum = Map(test::kSpectrumLibrary);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(spectrum, nullptr);
    play = reinterpret_cast<PlayFunction>(FindImageExport(player, "VELQ_Play"));
    stop = reinterpret_cast<StopFunction>(FindImageExport(player, "VELQ_Stop"));
    getSpectrum = reinterpret_cast<SpectrumFunction>(FindImageExport(spectrum, "VELQ_GetFFT"));
    ASSERT_TRUE(play && stop && getSpectrum);
  }

  // Runs even after a failed ASSERT in SetUp, so the unmapping calls may be given null.
  void TearDown() override {
    UnmapLibraryImage(player);
    UnmapLibraryImage(spectrum);
    // Counted after both unmaps, so anything that the libraries created and left behind fails the
    // test.
    EXPECT_EQ(system.liveObjectCount(), 0u);
  }

  MappedLibrary* Map(const char* path) {
    // The file bytes are freed on return, so the mapped library must not depend on them.
    std::vector<uint8_t> image = test::ReadFileBytes(path);
    return MapLibraryImage(image.data(), image.size(), system);
  }

  // Plays a sine of the frequency through the stream and reads the spectrum of it.
  std::vector<int16_t> SpectrumOf(double frequency, double amplitude) {
    std::vector<int16_t> sine(AudioStream::kHistoryFrames * 2);
    for (size_t i = 0; i < AudioStream::kHistoryFrames; ++i) {
      // Both channels get the same value. The amplitude must fit in 16 bits.
      auto value = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * frequency * i / 44100)));
      sine[2 * i] = sine[2 * i + 1] = value;
    }
    audio.write(sine.data(), AudioStream::kHistoryFrames, nullptr);
    std::vector<int16_t> out(sine.size());
    // The read is what makes the sine count as heard; writing alone leaves it queued.
    audio.read(out.data(), AudioStream::kHistoryFrames);
    const int16_t* bands = getSpectrum();
    // Copies the 256 values, so that a later call into the library cannot change the result.
    return {bands, bands + 256};
  }

  AudioStream audio;
  // Declared after the stream it uses, and therefore destroyed before it.
  BuiltInSystemLibraries system{audio};
  MappedLibrary* player = nullptr;
  MappedLibrary* spectrum = nullptr;
  PlayFunction play = nullptr;
  StopFunction stop = nullptr;
  SpectrumFunction getSpectrum = nullptr;
};

TEST_F(CarriedLibraries, PlaysEachKindOfModuleAtItsNote) {
  for (const Tone& tone : Tones()) {
    SCOPED_TRACE(tone.name);
    play(tone.music.data(), static_cast<int32_t>(tone.music.size()));
    Pull(audio, 4096);  // past the attack
    std::vector<double> heard = Pull(audio, 22050);
    // Stops before the ASSERT, which would leave the test and free the music while the player was
    // still using it.
    stop();
    ASSERT_EQ(heard.size(), 22050u) << "the player stopped delivering";
    EXPECT_GT(Loudness(heard), 1000);
    EXPECT_NEAR(ToneFrequency(heard), tone.frequency, tone.frequency * 0.01);
  }
}

TEST_F(CarriedLibraries, SpectrumOfTheOutputPeaksInTheToneBand) {
  for (const Tone& tone : Tones()) {
    SCOPED_TRACE(tone.name);
    play(tone.music.data(), static_cast<int32_t>(tone.music.size()));
    Pull(audio, 8192);
    const int16_t* bands = getSpectrum();
    // The bands are fetched while the music plays but read after the stop, so stopping must leave
    // them unchanged.
    stop();
    // Value 0 is the silence mark and not a band, so the search starts at 1. On a tie the lower
    // band wins.
    int loudest = 1;
    for (int k = 2; k < 256; ++k) loudest = bands[k] > bands[loudest] ? k : loudest;
    // For 440 Hz the target is 5.1, so bands 5 and 6 pass and 4 does not.
    EXPECT_NEAR(loudest, tone.frequency / kBandWidth, 1.0);
    EXPECT_EQ(bands[0], 0) << "music is playing";
  }
}

// Silence is heard, not assumed: a module whose only sample is muted plays, and is silent.
TEST_F(CarriedLibraries, SpectrumReportsAModuleThatPlaysSilence) {
  musicgen::Song song = musicgen::ToneSong(22);
  song.samples[0].volume = 0;
  std::vector<uint8_t> muted = musicgen::WriteMod(song);
  play(muted.data(), static_cast<int32_t>(muted.size()));
  std::vector<double> heard = Pull(audio, 8192);
  // A full count shows that the player really delivered frames, so the silence mark below is not
  // due to a stalled player.
  EXPECT_EQ(heard.size(), 8192u);
  EXPECT_GT(getSpectrum()[0], 0);
  stop();
}

TEST_F(CarriedLibraries, TheDemoTunePlaysAsModAndXm) {
  // The same song goes through both writers, and each must play for two seconds.
  for (const auto& music : {musicgen::WriteMod(musicgen::DemoTune()), musicgen::WriteXm(musicgen::DemoTune())}) {
    play(music.data(), static_cast<int32_t>(music.size()));
    std::vector<double> heard = Pull(audio, 44100 * 2);
    stop();
    EXPECT_EQ(heard.size(), 44100u * 2);
    EXPECT_GT(Loudness(heard), 1000);
  }
}

// The data goes back to the heap right after each stop, where ASan sees any later read.
TEST_F(CarriedLibraries, StopsAndStartsAHundredTimes) {
  std::vector<uint8_t> tone = musicgen::ToneMod(21);
  for (int round = 0; round < 100; ++round) {
    auto data = std::make_unique<uint8_t[]>(tone.size());
    std::memcpy(data.get(), tone.data(), tone.size());
    play(data.get(), static_cast<int32_t>(tone.size()));
    // Ten of the rounds let sound through; the others stop straight after starting, when the
    // player has had the least time to settle.
    if (round % 10 == 0) Pull(audio, kChunkFrames);
    stop();
    // Overwriting first means that a late read gets wrong data even in a build without ASan.
    std::memset(data.get(), 0xAA, tone.size());
    data.reset();
    ASSERT_EQ(system.liveObjectCount(), 0u) << "round " << round;
    ASSERT_EQ(audio.queuedFrames(), 0u);
    // Unbounded: with the wave device still open this would hang.
    ASSERT_FALSE(audio.waitForFrames(1, std::numeric_limits<int>::max()));
  }
  // After the hundred rounds the player must still make sound, not merely stop cleanly.
  play(tone.data(), static_cast<int32_t>(tone.size()));
  EXPECT_GT(Loudness(Pull(audio, 8192)), 1000);
  stop();
}

TEST_F(CarriedLibraries, PlayingAgainReplacesTheMusic) {
  std::vector<uint8_t> low = musicgen::ToneXm(musicgen::kXmMiddleNote - 5);
  std::vector<uint8_t> high = musicgen::ToneXm(musicgen::kXmMiddleNote + 12);
  play(low.data(), static_cast<int32_t>(low.size()));
  Pull(audio, 4096);
  // No stop in between: the second call has to end the first tune itself.
  play(high.data(), static_cast<int32_t>(high.size()));
  // Discards the change-over, including sound of the low tone that may still be queued.
  Pull(audio, 4096);
  double heard = ToneFrequency(Pull(audio, 22050));
  stop();
  EXPECT_NEAR(heard, musicgen::ToneXmFrequency(musicgen::kXmMiddleNote + 12), 5.0);
}

TEST_F(CarriedLibraries, UnplayableDataPlaysNothing) {
  std::vector<uint8_t> psidHeaderOnly = musicgen::ToneSid(1000);
  // Cuts the tune down to its first 124 bytes, so a valid start is followed by no program.
  psidHeaderOnly.resize(0x7C);
  const std::vector<std::vector<uint8_t>> cases = {
      {},
      {'P', 'S', 'I', 'D'},
      psidHeaderOnly,
      std::vector<uint8_t>(5000, 0x5A),
      {'E', 'x', 't', 'e', 'n', 'd', 'e', 'd', ' ', 'M', 'o', 'd', 'u', 'l', 'e', ':', ' '},
  };
  for (const auto& data : cases) {
    play(data.empty() ? nullptr : data.data(), static_cast<int32_t>(data.size()));
    EXPECT_EQ(system.liveObjectCount(), 0u);
    // A zero timeout, so this asks whether frames are there now. The stop that follows must cope
    // with nothing playing.
    EXPECT_FALSE(audio.waitForFrames(1, 0));
    stop();
  }
  std::vector<uint8_t> tone = musicgen::ToneMod(21);
  // The data is playable here, so the negative length alone has to cause the refusal.
  play(tone.data(), -5);
  EXPECT_EQ(system.liveObjectCount(), 0u);
}

TEST_F(CarriedLibraries, UnmappingWhilePlayingStopsThePlayer) {
  std::vector<uint8_t> tone = musicgen::ToneMod(21);
  play(tone.data(), static_cast<int32_t>(tone.size()));
  Pull(audio, 4096);
  // No stop comes first, so unmapping itself must end playback and release the player's objects.
  UnmapLibraryImage(player);
  // Keeps TearDown from unmapping the same library twice.
  player = nullptr;
  EXPECT_EQ(system.liveObjectCount(), 0u);
  EXPECT_EQ(audio.queuedFrames(), 0u);
}

TEST_F(CarriedLibraries, SpectrumBandsFollowASine) {
  struct Case {
    double frequency;
    double amplitude;
  };
  for (Case sine : {Case{440, 8000}, Case{1000, 16000}, Case{5000, 3000}, Case{15000, 20000}}) {
    SCOPED_TRACE(sine.frequency);
    std::vector<int16_t> bands = SpectrumOf(sine.frequency, sine.amplitude);
    int loudest = 1;
    for (int k = 2; k < 256; ++k) loudest = bands[k] > bands[loudest] ? k : loudest;
    EXPECT_NEAR(loudest, sine.frequency / kBandWidth, 1.0);
    EXPECT_EQ(bands[0], 0);
    // A sine between two bands shares itself out; its loudest band holds at least half.
    EXPECT_GT(bands[loudest], sine.amplitude / 2);
    // Band values are on the scale of the sine's amplitude: 16000 must give more than 8000 and at
    // most 16800.
    EXPECT_LE(bands[loudest], sine.amplitude * 1.05);
  }
}

TEST_F(CarriedLibraries, SilenceSetsTheFirstValue) {
  const int16_t* bands = getSpectrum();  // nothing played yet
  EXPECT_GT(bands[0], 0);
  for (int k = 1; k < 256; ++k) ASSERT_EQ(bands[k], 0) << k;

  // The result is not needed; this fills the history with a tone that the silence then has to push
  // out.
  SpectrumOf(1000, 16000);
  std::vector<int16_t> silence(AudioStream::kHistoryFrames * 2);
  // Nothing is queued, so the read yields zeros, and they count as heard.
  audio.read(silence.data(), AudioStream::kHistoryFrames);
  EXPECT_GT(getSpectrum()[0], 0);
}

}  // namespace
}  // namespace brontavel
