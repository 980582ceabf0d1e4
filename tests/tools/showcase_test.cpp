// The showcase demo as the build packs it into src/brontavel-showcase: its music is a looping
// XM of several instruments that lasts over a minute, and a seeded minute of it renders the
// same frames and the same music every time, with sound all the way through, and looks at
// five moments as it did when they were last looked at.
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "support/golden.h"
#include "support/programs.h"
#include "support/run_program.h"
#include "support/scratch.h"
#include "support/slot_image.h"
#include "support/sound.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;

constexpr int kSampleRate = 44100;

TEST(Showcase, MusicIsALoopingXmOfSeveralInstrumentsOverAMinute) {
  const std::vector<uint8_t> music = test::ReadFileBytes(std::string(test::kShowcaseFolder) + "music.xm");
  ASSERT_FALSE(music.empty());
  openmpt_module* module = openmpt_module_create_from_memory2(
      music.data(), music.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(module, nullptr);
  const char* type = openmpt_module_get_metadata(module, "type");
  EXPECT_STREQ(type, "xm");
  openmpt_free_string(type);
  EXPECT_GE(openmpt_module_get_duration_seconds(module), 60.0);
  EXPECT_GE(openmpt_module_get_num_instruments(module), 5);
  EXPECT_GE(openmpt_module_get_num_patterns(module), 4);
  openmpt_module_destroy(module);
}

// One seeded minute, twice: every hundredth frame and the WAV are the same bytes, the frames
// change over the minute, and every second of the music is loud.
TEST(Showcase, SeededMinuteRendersTheSameAndSoundsThroughout) {
  test::TemporaryFolder scratch("showcase-test");
  std::vector<std::vector<fs::path>> frames;
  std::vector<std::vector<uint8_t>> wavs;
  for (const char* name : {"a", "b"}) {
    const fs::path out = scratch.path() / name, wav = scratch.path() / (std::string(name) + ".wav");
    const test::ProgramResult run =
        test::RunProgram(test::kRenderProgram, {test::kShowcasePlayer, "--seconds", "60", "--every", "100",
                                                "--seed", "1", "--out", out.string(), "--wav", wav.string()});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(out)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    frames.push_back(files);
    wavs.push_back(test::ReadFileBytes(wav.string()));
  }
  ASSERT_EQ(frames[0].size(), 60u);
  ASSERT_EQ(frames[1].size(), 60u);
  int changes = 0;
  for (size_t i = 0; i < frames[0].size(); ++i) {
    const std::vector<uint8_t> first = test::ReadFileBytes(frames[0][i].string());
    EXPECT_EQ(frames[0][i].filename(), frames[1][i].filename());
    EXPECT_TRUE(first == test::ReadFileBytes(frames[1][i].string())) << frames[0][i].filename();
    if (i > 0 && first != test::ReadFileBytes(frames[0][i - 1].string())) ++changes;
  }
  EXPECT_GE(changes, 50) << "the picture stood still";
  // The spectrum analyser shows the music whether or not a WAV is written.
  const fs::path silent = scratch.path() / "without-wav";
  const test::ProgramResult run = test::RunProgram(
      test::kRenderProgram,
      {test::kShowcasePlayer, "--seconds", "10", "--every", "100", "--seed", "1", "--out", silent.string()});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  for (size_t i = 0; i < 10; ++i)
    EXPECT_TRUE(test::ReadFileBytes(frames[0][i].string()) ==
                test::ReadFileBytes((silent / frames[0][i].filename()).string()))
        << frames[0][i].filename() << " differs without --wav";
  // Copper, logo and reflection; bars, dots and a page; the vector cube; background, band,
  // bobs and the textured cube; bouncing stars, lens, mask and zoom text.
  for (const int second : {5, 25, 30, 42, 50}) {
    Surface frame;
    ASSERT_TRUE(ReadPngFile(frames[0][second].string(), frame)) << frames[0][second];
    ExpectMatchesGolden(frame, "showcase-" + std::to_string(second) + "s");
  }

  ASSERT_EQ(wavs[0].size(), 44u + 60u * kSampleRate * 4);
  EXPECT_TRUE(wavs[0] == wavs[1]) << "two runs with the same seed wrote different music";
  const std::vector<double> mono = test::MonoSamples(wavs[0]);
  EXPECT_GT(test::Loudness(mono), 3000);
  for (int second = 0; second < 60; ++second) {
    const std::vector<double> window(mono.begin() + second * kSampleRate,
                                     mono.begin() + (second + 1) * kSampleRate);
    EXPECT_GT(test::Loudness(window), 1000) << "second " << second;
  }
}

}  // namespace
}  // namespace brontavel
