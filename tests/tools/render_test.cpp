// brontavel-render end to end: a demo packed with the built player library and a one-note
// module renders the same WAV and PNGs on every seeded run, the WAV holds the note, and bad
// arguments leave nothing behind; frames written by sequence are the frames by number; an
// output that cannot be written is an error that leaves no folder the render made, and a
// carried library the player refuses is named.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../tools/musicgen/tracker_music.h"
#include "core/slot_fields.h"
#include "core/slot_file.h"
#include "core/slots.h"
#include "platform/fields.h"
#include "support/pe_image_parts.h"
#include "support/programs.h"
#include "support/run_program.h"
#include "support/scratch.h"
#include "support/slot_image.h"
#include "support/sound.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;

using test::kBlankPlayer;
using test::kPackProgram;
using test::kPlayerLibrary;
using test::kRenderProgram;
// Both the packed module and the frequency expected from it are worked out from this index, so it
// can be changed in one place.
constexpr int kModNote = 21;  // index into the periods table
constexpr int kXmNote = musicgen::kXmMiddleNote + 3;

// The data and image names are files that the fixture writes beside demo.toml. The tests depend on
// several values: music must be on for the WAV to hold a note, the moving stars make two frames of
// one run differ, and 50 frames a second turns --seconds 2 into 100 frames.
constexpr char kDemo[] = R"(
[velqdat]
musicEnabled = 1
starfieldEnabled = true

[velqscr]
screenWidth = 160
screenHeight = 120
frameRate = 50
quitKey = 27

[velqsta]
star_count = 200
layers = 3
speed = 1.0

[velqrgi]
stepUnits = 25

[[velqrgi.entry]]
layer_type = 3
on = true

[velqmus]
data = "tone"

[velqmdl]
image = "player.dll"
)";

using RunResult = test::ProgramResult;
using test::RunProgram;

using test::Loudness;
using test::MonoSamples;

// The frequency of the strongest bin between 20 Hz and 5 kHz of a plain DFT of 8192 samples
// from the middle of the sound.
double DominantFrequency(const std::vector<double>& mono) {
  // At 44100 samples a second this makes each bin about 5.4 Hz wide, which sets how closely a note
  // can be told.
  constexpr size_t kLength = 8192;
  // Too short a sound gives 0, which fails the caller's comparison with the note. From twice the
  // length on, the window stays clear of both ends.
  if (mono.size() < 2 * kLength) return 0;
  const double* window = mono.data() + mono.size() / 2 - kLength / 2;
  // One turn of cosine and sine, shared by all bins: the angle for bin k at sample n repeats
  // whenever k * n passes a multiple of kLength, so the remainder is the index. This avoids
  // calling cos and sin millions of times.
  std::vector<double> cosines(kLength), sines(kLength);
  for (size_t n = 0; n < kLength; ++n) {
    cosines[n] = std::cos(2 * M_PI * n / kLength);
    sines[n] = std::sin(2 * M_PI * n / kLength);
  }
  // Whole-number division rounds down, giving bins 3 to 928. Bin 0 is left out, so a constant
  // offset in the sound cannot win.
  const size_t first = 20 * kLength / 44100, last = 5000 * kLength / 44100;
  size_t loudest = first;
  double loudestPower = -1;
  for (size_t k = first; k <= last; ++k) {
    double re = 0, im = 0;
    for (size_t n = 0; n < kLength; ++n) {
      const size_t phase = (k * n) % kLength;
      re += window[n] * cosines[phase];
      im -= window[n] * sines[phase];
    }
    // Squared magnitudes have the same order as magnitudes, so no square root is needed. On a tie
    // the lower bin stays.
    if (re * re + im * im > loudestPower) {
      loudestPower = re * re + im * im;
      loudest = k;
    }
  }
  // From bin number back to Hz: bin 82 is 82 * 44100 / 8192, about 441.4 Hz.
  return loudest * 44100.0 / kLength;
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  // A folder that was not made counts as empty. Without this the iterator would throw, and the
  // tests that expect no output could not use the function.
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // Directory order is unspecified. Sorting lets two runs be compared index by index, and the
  // zero-padded frame numbers put the names in frame order.
  std::sort(files.begin(), files.end());
  return files;
}

// Each test gets its own folder with a packed demo in it. SetUp writes the description and the
// library once; Pack can be called again to change only the music, and Render always runs the
// player packed last.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the pack program reads it.
    std::ofstream(root / "demo.toml") << kDemo;
    fs::copy_file(kPlayerLibrary, root / "player.dll");
    Pack(musicgen::ToneMod(kModNote));
  }

  // The demo with this module as its music, packed into a copy of the blank player.
  void Pack(const std::vector<uint8_t>& module) {
    // Written under the name that kDemo gives as its music data, replacing the module of an
    // earlier call.
    std::ofstream(root / "tone", std::ios::binary)
        .write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
    const RunResult packed = RunProgram(kPackProgram, {(root / "demo.toml").string(), "-o", player().string(),
                                                       "--player", kBlankPlayer});
    ASSERT_EQ(packed.exitCode, 0) << packed.errors;
  }

  fs::path player() const { return root / "demo-player"; }

  RunResult Render(const std::vector<std::string>& args) {
    // The player file goes first, so a test's own arguments may be options or, for the error
    // cases, a second file.
    std::vector<std::string> all{player().string()};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(kRenderProgram, all);
  }

  // Must stay above root: members are initialized in the order they are declared, and root takes
  // its path from this one.
  test::TemporaryFolder scratch{"render-test"};
  const fs::path root = scratch.path();
};

TEST_F(RenderTest, SeededWavRunsAreIdenticalAndHoldTheNote) {
  struct Case {
    const char* name;
    std::vector<uint8_t> module;
    double frequency;
  };
  const Case cases[] = {
      {"mod", musicgen::ToneMod(kModNote), musicgen::ToneModFrequency(musicgen::kPeriods[kModNote])},
      {"xm", musicgen::ToneXm(kXmNote), musicgen::ToneXmFrequency(kXmNote)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pack(c.module);
    std::vector<std::vector<uint8_t>> wavs;
    for (const char* name : {"first.wav", "second.wav"}) {
      const fs::path wav = root / name;
      // With --every 0 no frame is written, so the --out folder must not even be created, as
      // checked below.
      const RunResult run = Render({"--seconds", "2", "--every", "0", "--wav", wav.string(), "--seed",
                                    "1", "--out", (root / "no-frames").string()});
      ASSERT_EQ(run.exitCode, 0) << run.errors;
      wavs.push_back(test::ReadFileBytes(wav.string()));
    }
    EXPECT_FALSE(fs::exists(root / "no-frames"));
    // A 44-byte header, then two seconds of 44100 samples at four bytes each: 352844 bytes in all.
    ASSERT_EQ(wavs[0].size(), 44u + 2 * 44100 * 4);
    EXPECT_TRUE(wavs[0] == wavs[1]) << "two runs with the same seed wrote different music";
    const std::vector<double> mono = MonoSamples(wavs[0]);
    // Two silent files would also be identical, so the sound must have some strength before its
    // pitch is looked at.
    EXPECT_GT(Loudness(mono), 1000);
    // Two bins, about 10.8 Hz, of tolerance: the true pitch usually falls between bins, and the
    // loudest bin is only the nearest step.
    EXPECT_NEAR(DominantFrequency(mono), c.frequency, 2 * 44100.0 / 8192);
  }
}

TEST_F(RenderTest, SeededFramesAreByteIdentical) {
  std::vector<std::vector<fs::path>> runs;
  for (const char* name : {"a", "b"}) {
    const RunResult run =
        Render({"--seconds", "2", "--every", "50", "--seed", "1", "--out", (root / name).string()});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    runs.push_back(FilesIn(root / name));
  }
  ASSERT_EQ(runs[0].size(), 2u);  // frames 0 and 50 of 100
  ASSERT_EQ(runs[1].size(), 2u);
  for (size_t i = 0; i < runs[0].size(); ++i) {
    EXPECT_EQ(runs[0][i].filename(), runs[1][i].filename());
    EXPECT_TRUE(test::ReadFileBytes(runs[0][i].string()) == test::ReadFileBytes(runs[1][i].string()))
        << runs[0][i].filename();
  }
  // Without this, a render that wrote the same blank picture each time would pass the comparison
  // above.
  EXPECT_FALSE(test::ReadFileBytes(runs[0][0].string()) == test::ReadFileBytes(runs[0][1].string()))
      << "the stars did not move";
}

TEST_F(RenderTest, SequenceNamesCountTheWrittenFrames) {
  for (const char* name : {"by-frame", "by-sequence"}) {
    // The same seed in both runs makes the pictures comparable, so that only the file names may
    // differ.
    std::vector<std::string> args{"--frames=9", "-e", "2", "--seed=1", "-o", (root / name).string()};
    if (std::string(name) == "by-sequence") args.push_back("--sequence");
    const RunResult run = Render(args);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
  }
  const std::vector<fs::path> byFrame = FilesIn(root / "by-frame"), bySequence = FilesIn(root / "by-sequence");
  ASSERT_EQ(byFrame.size(), 5u);  // frames 0, 2, 4, 6, 8
  ASSERT_EQ(bySequence.size(), 5u);
  for (size_t i = 0; i < byFrame.size(); ++i) {
    char sequence[32], frame[32];
    std::snprintf(sequence, sizeof sequence, "frame-%06zu.png", i);
    // The file at index 3 is frame-000003.png by sequence and frame-000006.png by frame number,
    // with the same bytes in both.
    std::snprintf(frame, sizeof frame, "frame-%06zu.png", 2 * i);
    EXPECT_EQ(bySequence[i].filename(), sequence);
    EXPECT_EQ(byFrame[i].filename(), frame);
    EXPECT_TRUE(test::ReadFileBytes(bySequence[i].string()) == test::ReadFileBytes(byFrame[i].string())) << i;
  }
}

TEST_F(RenderTest, BadArgumentsExitWithOneMessageAndWriteNothing) {
  const std::string out = (root / "out").string(), wav = (root / "out.wav").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {"unknown option", {"--fast"}, "unknown option '--fast'"},
      {"frame count", {"--frames", "ten"}, "--frames: 'ten'"},
      {"negative interval", {"--every", "-1"}, "--every: '-1'"},
      {"seconds out of range", {"--seconds", "1e9"}, "--seconds: '1e9'"},
      {"missing value", {"--seed"}, "--seed needs a value"},
      {"bad key", {"--press", "5:NOKEY"}, "--press: '5:NOKEY'"},
      {"second player", {(root / "demo.toml").string()}, "only one player file"},
      {"wav in a missing folder", {"--wav", (root / "missing" / "out.wav").string()},
       "cannot create a file in " + (root / "missing").string() + " (No such file or directory)"},
      {"seconds not a number", {"--seconds", "nan"}, "--seconds: 'nan'"},
      {"seconds negative", {"--seconds", "-1"}, "--seconds: '-1'"},
      {"seconds infinite", {"--seconds", "inf"}, "--seconds: 'inf'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // These arguments are valid, so the case's own is the only thing wrong. Where a case gives
    // --frames again, as with "ten", the bad value comes second.
    std::vector<std::string> args{"--frames", "5", "--out", out};
    // The case that brings its own --wav does not get the good one. The others do, so that there
    // is a music file whose absence can be checked.
    if (c.args.empty() || c.args[0] != "--wav") args.insert(args.end(), {"--wav", wav});
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = Render(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    // Exactly one line with the program's prefix: a refusal must not set off further messages.
    EXPECT_EQ(test::LinesStartingWith(run.errors, "brontavel-render: "), 1) << run.errors;
    EXPECT_TRUE(FilesIn(out).empty());
    EXPECT_FALSE(fs::exists(wav));
    // No hidden file may be left beside the outputs either; the fixture itself writes none with a
    // leading dot.
    for (const auto& entry : fs::directory_iterator(root))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    // Each case starts without the folder, so one that left something there cannot make the next
    // one fail.
    fs::remove_all(out);
  }

  // Run directly, because Render would put the packed player first and the description would then
  // be refused as a second file.
  const RunResult notAPlayer = RunProgram(kRenderProgram, {(root / "demo.toml").string(), "--wav", wav, "--out", out});
  EXPECT_EQ(notAPlayer.exitCode, 2);
  EXPECT_TRUE(FilesIn(out).empty());
  EXPECT_FALSE(fs::exists(wav));
}

// A demo full screen at a size the headless display does not list shows no frame: the render
// says so and exits 2, and leaves no music or video behind.
TEST_F(RenderTest, ADemoThatShowsNoFrameIsAnError) {
  std::ofstream(root / "full.toml") << "[velqscr]\nscreenWidth = 320\nscreenHeight = 200\ndisplayMode = 1\n";
  const RunResult packed = RunProgram(kPackProgram, {(root / "full.toml").string(), "-o", (root / "full").string(),
                                                     "--player", kBlankPlayer});
  ASSERT_EQ(packed.exitCode, 0) << packed.errors;
  // Music and video are both asked for, so both must be gone after the failure.
  const RunResult run = RunProgram(kRenderProgram, {(root / "full").string(), "--frames", "10", "--wav",
                                                    (root / "a.wav").string(), "--video", (root / "v.mkv").string()});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.errors.find("full screen at 320x200 in 32 bits, not a mode the headless display lists (640x480"),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(run.output.find("rendered"), std::string::npos);
  EXPECT_FALSE(fs::exists(root / "a.wav"));
  EXPECT_FALSE(fs::exists(root / "v.mkv"));
  for (const auto& entry : fs::directory_iterator(root))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

// Writes fail as on a full disk: no file may grow (the signal that would end the render
// ignored), and standard output is /dev/full. Its messages reach the test through a pipe,
// which no file size limit stops.
RunResult RenderOnAFullDisk(const std::vector<std::string>& args) {
  // The redirections work from left to right: stderr takes the pipe first, and then stdout alone
  // moves to /dev/full. The limit is set in the subshell, so cat is not bound by it. An ignored
  // signal stays ignored across exec, so a write over the limit returns an error. pipefail makes
  // the exit code that of the render, where cat's 0 would otherwise hide it.
  std::vector<std::string> all{
      "-c", "set -o pipefail; trap '' XFSZ; (ulimit -f 0; exec \"$0\" \"$@\" 2>&1 >/dev/full) | cat >&2",
      kRenderProgram};
  // bash takes the first word after the script as $0, here the render program, and the rest as
  // "$@", so paths need no quoting of their own.
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram("/bin/bash", all);
}

TEST_F(RenderTest, OutputsThatCannotBeWrittenAreOneErrorAndLeaveNoFolderTheRenderMade) {
  fs::create_directory(root / "there");
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"frames into folders it makes", {"--out", (root / "new/frames").string()}, ""},
      {"frames into a folder that was there", {"--out", (root / "there").string()}, ""},
      {"a GIF to a full stream", {"--video", "-", "--format", "gif"}, "-: cannot be written (No space left on device)"},
      {"a Matroska video to a full stream", {"--video", "-", "--format", "mkv"}, "-: cannot be written"},
      {"the music to a full stream", {"--wav", "-"}, "-: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{player().string(), "--frames", "5", "--quiet"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = RenderOnAFullDisk(args);
    EXPECT_EQ(run.exitCode, 2) << run.errors;
    EXPECT_EQ(test::LinesStartingWith(run.errors, "brontavel-render: "), 1) << run.errors;
    // An empty message is found in any text, so for the two frame cases only the exit code and the
    // single line count.
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    // Both levels of new/frames were made by the render, so the upper one must be gone too, while
    // the folder that was there before stays and is empty.
    EXPECT_FALSE(fs::exists(root / "new"));
    EXPECT_TRUE(fs::is_directory(root / "there"));
    EXPECT_TRUE(FilesIn(root / "there").empty());
  }
}

// The player plays on without a library its loader refuses and says nothing; the render, whose
// caller is told the demo played, names it in one line and still exits with 0.
TEST_F(RenderTest, ACarriedLibraryThePlayerRefusesIsNamedAndTheDemoPlays) {
  std::vector<uint8_t> file = test::ReadFileBytes(player().string());
  const std::optional<size_t> block = FindSlotBlock(file.data(), file.size());
  ASSERT_TRUE(block.has_value());
  // Points into file itself, so the change made through it below ends up in the damaged player
  // that is written out.
  uint8_t* image = Slots(file.data() + *block).data(MDLFields::image);
  const std::vector<uint8_t> library(image, image + MDLFields::image.width);
  // One flipped bit in the code section leaves the headers readable but changes the sum over the
  // file, so it no longer agrees with the CheckSum stored in the header.
  image[test::SectionRawData(library, ".text").offset + 100] ^= 0x20;
  const fs::path damaged = root / "damaged-player";
  std::ofstream(damaged, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
  const struct {
    std::vector<std::string> args;
    int warnings;
  } cases[] = {{{}, 1}, {{"--verbose"}, 1}, {{"--quiet"}, 0}};
  for (const auto& c : cases) {
    // Render would run the intact player, so the damaged one is passed by hand. The cases share
    // one folder: each run writes the same three names again, and the count stays at 3.
    std::vector<std::string> args{damaged.string(), "--frames", "3", "--out", (root / "frames").string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = RunProgram(kRenderProgram, args);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(test::LinesStartingWith(run.errors, "brontavel-render: warning: velqmdl.image: the carried player "
                                                  "library is damaged: its CheckSum is 0x"),
              c.warnings)
        << run.errors;
    EXPECT_EQ(FilesIn(root / "frames").size(), 3u);
  }
  // The intact player says nothing of its libraries.
  const RunResult intact = Render({"--frames", "3", "--out", (root / "intact").string()});
  EXPECT_EQ(intact.exitCode, 0);
  // Guards against a warning that appears for every demo, which the damaged cases alone would not
  // reveal.
  EXPECT_EQ(intact.errors.find("library"), std::string::npos) << intact.errors;
}

}  // namespace
}  // namespace brontavel
