// brontavel-render's command line: every option in its spellings, --help naming every
// option, and refused arguments named with their reason. Also the parts behind the long runs:
// PNG bytes, the frame scaler and the GIF palette.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gif_palette.h"
#include "output_files.h"
#include "platform/picture.h"
#include "png_frames.h"
#include "render_options.h"
#include "support/slot_image.h"
#include "video_export.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;

// A result other than the expected one is reported with the parser's own message, and the options
// are handed back as they stand. It is EXPECT and not ASSERT because gtest's ASSERT macros cannot
// be used in a function that returns a value.
RenderOptions Parsed(std::vector<std::string> arguments, ParseResult expected = ParseResult::Run) {
  RenderOptions options;
  std::string error;
  EXPECT_EQ(ParseRenderOptions(arguments, options, error), expected) << error;
  return options;
}

TEST(RenderCommandLine, EveryOptionInEachSpelling) {
  const struct {
    std::vector<std::vector<std::string>> spellings;  // each after "player"
    // Looks at the whole result, so a row can also check what an option changes besides its own
    // field: --wav alone leaves every at 0, while --wav with --out gives 1.
    std::function<bool(const RenderOptions&)> took;
  } cases[] = {
      {{{"--frames", "7"}, {"--frames=7"}, {"-n", "7"}, {"-n7"}}, [](auto& o) { return o.frames == 7; }},
      {{{"--seconds", "1.5"}, {"--seconds=1.5"}, {"-s", "1.5"}}, [](auto& o) { return o.seconds == 1.5; }},
      {{{"--out", "x"}, {"--out=x"}, {"-o", "x"}}, [](auto& o) { return o.outDirectory == "x"; }},
      {{{"--every", "3"}, {"--every=3"}, {"-e", "3"}}, [](auto& o) { return o.every == 3; }},
      {{{"--sequence"}}, [](auto& o) { return o.sequenceNames && o.every == 1; }},
      {{{"--seed", "9"}, {"--seed=9"}}, [](auto& o) { return o.hasSeed && o.seed == 9; }},
      {{{"--press", "5:F1"}, {"--press=5:F1"}},
       [](auto& o) { return o.presses.size() == 1 && o.presses[0].frame == 5 && o.presses[0].virtualKey == 112; }},
      {{{"--desktop", "800x600"}, {"--desktop=800x600"}},
       [](auto& o) { return o.desktopWidth == 800 && o.desktopHeight == 600; }},
      {{{"--desktop-picture", "d.png"}, {"--desktop-picture=d.png"}},
       [](auto& o) { return o.desktopPicturePath == "d.png"; }},
      {{{"--wav", "a.wav"}, {"--wav=a.wav"}},
       [](auto& o) { return o.wavPath == "a.wav" && o.every == 0; }},
      {{{"--video", "a.MKV"}, {"--video=a.MKV"}},
       [](auto& o) { return o.videoPath == "a.MKV" && o.every == 0; }},
      {{{"--video", "a.mp4", "--size", "320x240"}, {"--video=a.mp4", "--size=320x240"}},
       [](auto& o) { return o.videoWidth == 320 && o.videoHeight == 240; }},
      {{{"--video", "a.webm", "--crf", "40"}, {"--video=a.webm", "--crf=40"}},
       [](auto& o) { return o.crf == 40; }},
      {{{"--video", "-", "--format", "MKV"}, {"--video=-", "--format=mkv"}},
       [](auto& o) { return o.videoPath == "-" && o.videoFormat == VideoFormatNamed("mkv") && o.every == 0; }},
      {{{"--wav", "a.wav", "--out", "x"}}, [](auto& o) { return o.outDirectory == "x" && o.every == 1; }},
      {{{"--jobs", "3"}, {"--jobs=3"}, {"-j", "3"}, {"-j3"}}, [](auto& o) { return o.jobs == 3; }},
      {{{"--quiet"}, {"-q"}}, [](auto& o) { return o.verbosity == Verbosity::Quiet; }},
      {{{"--verbose"}, {"-v"}}, [](auto& o) { return o.verbosity == Verbosity::Verbose; }},
      {{{"--", "-M", "--frames", "2"}},
       [](auto& o) { return o.frames == 300 && o.playerOptions == std::vector<std::string>{"-M", "--frames", "2"}; }},
  };
  for (const auto& c : cases) {
    for (const auto& spelling : c.spellings) {
      // Only the first argument is traced, so the rows that begin with --video share a name in a
      // failure.
      SCOPED_TRACE(spelling[0]);
      // Options before and after the player file alike.
      std::vector<std::string> after{"player"}, before = spelling;
      // For {"-n", "7"} the two orders are "player -n 7" and "-n 7 player".
      after.insert(after.end(), spelling.begin(), spelling.end());
      // Everything behind "--" goes to playerOptions, so a "player" put at the end would be one of
      // those and not the file. This row therefore runs the same order twice.
      if (spelling[0] == "--") before = after;
      else before.push_back("player");
      for (const auto& arguments : {after, before}) {
        // Fresh options for each order, so that a value set by the first parse cannot satisfy the
        // check of the second.
        const RenderOptions options = Parsed(arguments);
        EXPECT_EQ(options.player, "player");
        EXPECT_TRUE(c.took(options));
      }
    }
  }
  // Help and version are answered without a player file, where another option on its own gives the
  // "no player file given" error; -h is also taken after one.
  Parsed({"--help"}, ParseResult::Help);
  Parsed({"player", "-h"}, ParseResult::Help);
  Parsed({"--version"}, ParseResult::Version);
  Parsed({"-V"}, ParseResult::Version);
}

TEST(RenderCommandLine, HelpNamesEveryOption) {
  // The names are written out and not read from kRenderOptionTable, so a row lost from the table
  // cannot shorten this check. A new option has to be added here by hand.
  for (const char* option : {"--frames", "--seconds", "--out", "--every", "--sequence", "--seed", "--press",
                             "--desktop", "--desktop-picture", "--wav", "--video", "--format", "--size", "--crf",
                             "--jobs", "--quiet", "--verbose", "--help", "--version"}) {
    EXPECT_NE(HelpText(kRenderProgram).find(option), std::string::npos) << option;
  }
}

// The shell completes --format with the words of its row; each must be one the render takes.
TEST(RenderCommandLine, EveryCompletedFormatIsAFormat) {
  for (const OptionRow& row : kRenderOptionTable) {
    if (row.completes != Completion::Words) continue;
    // The words below are looked up as video formats, so a second option that completes from a
    // word list must stop the test here until it has a check of its own.
    ASSERT_EQ(row.code, kFormatOption);
    std::istringstream words(row.completionWords);
    int count = 0;
    for (std::string word; words >> word; ++count) EXPECT_NE(VideoFormatNamed(word), nullptr) << word;
    // The count catches a list that is empty or cut short, for which the loop above would report
    // nothing.
    EXPECT_EQ(count, 4);
  }
}

// Messages name a short option as it was typed (-n, not --frames) but an abbreviated long one in
// full: --seq=1 is reported as --sequence. In a cluster such as -qx, the q is taken and only the x
// is refused. The --crf limit depends on the video type, so 55 fails for .mp4 although it lies
// within the 0 to 63 of .webm.
TEST(RenderCommandLine, RefusedArgumentsAreNamedWithTheReason) {
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"p", "--fast"}, "unknown option '--fast'"},
      {{"p", "--fast=1"}, "unknown option '--fast'"},
      {{"p", "--farmes=10"}, "unknown option '--farmes' (did you mean '--frames'?)"},
      {{"p", "--sede", "1"}, "unknown option '--sede' (did you mean '--seed'?)"},
      {{"p", "--vidoe=a.mp4"}, "unknown option '--vidoe' (did you mean '--video'?)"},
      {{"p", "-x"}, "unknown option '-x'"},
      {{"p", "-f", "10"}, "unknown option '-f'"},
      {{"p", "--help=1"}, "--help takes no value"},
      {{"p", "--seed"}, "--seed needs a value"},
      {{"p", "-n"}, "-n needs a value"},
      {{"p", "-n", "ten"}, "-n: 'ten' is not a frame count (0 or more)"},
      {{"p", "--frames=ten"}, "--frames: 'ten' is not a frame count (0 or more)"},
      {{"p", "--jobs=0"}, "--jobs: '0' is not a number of threads (1 to 64)"},
      {{"p", "--video=a.avi"}, "--video: 'a.avi' is not a video file"},
      {{"p", "--video=a.mkv", "--format=avi"}, "--format: 'avi' is not a video format (mp4, webm, mkv or gif)"},
      {{"p", "--format=mkv"}, "--format: only a --video has a format"},
      {{"p", "--size=2x2"}, "--size: only a --video has a size"},
      {{"p", "--video=a.mkv", "--crf=3"}, "--crf: only .mp4 and .webm"},
      {{"p", "--video=a.mp4", "--crf=99"}, "--crf: '99' is not a quality for .mp4 (0 to 51)"},
      {{"p", "--video=a.mp4", "--crf=55"}, "--crf: '55' is not a quality for .mp4 (0 to 51)"},
      {{"p", "--video=a.webm", "--crf=64"}, "--crf: '64' is not a quality for .webm (0 to 63)"},
      {{"p", "--video=a.webm", "--crf=-1"}, "--crf: '-1' is not a quality (a whole number, 0 or more)"},
      {{"p", "--sequence=1"}, "--sequence takes no value"},
      {{"p", "--seq=1"}, "--sequence takes no value"},
      {{"p", "-q", "--verbose=2"}, "--verbose takes no value"},
      {{"p", "--quiet", "-qx"}, "unknown option '-x'"},
      {{"p", "--video=a.webm", "--size=3x2"}, "--size: '3x2' has an odd side"},
      {{"p", "q"}, "only one player file can be rendered, got 'p' and 'q'"},
      {{"--frames", "1"}, "no player file given"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    RenderOptions options;
    std::string error;
    EXPECT_EQ(ParseRenderOptions(c.arguments, options, error), ParseResult::Error);
    // rfind from position 0 can match only at the start, so the table holds beginnings of messages
    // and the rest of the wording is free to change.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

Surface Gradient(int width, int height) {
  Surface surface(width, height);
  // The multiplier is odd, so the low 24 bits differ for any two indices below 2^24, and even the
  // 307200 pixels of a 640x480 picture are all different. A pixel moved or swapped by the code
  // under test therefore shows up. The top byte stays zero.
  for (size_t i = 0; i < surface.pixels.size(); ++i) surface.pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xffffff;
  return surface;
}

TEST(RenderParts, PngBytesAreThoseOfThePictureWriter) {
  // mkdtemp writes the folder's real name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/brontavel-png-bytes-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  for (const Surface& surface : {Gradient(1, 1), Gradient(37, 5), Gradient(640, 480)}) {
    SCOPED_TRACE(surface.width);
    const std::string path = (folder / "frame.png").string();
    ASSERT_TRUE(WritePngFile(path, surface));
    // Compared inside EXPECT_TRUE, so that a mismatch does not print both files byte by byte.
    EXPECT_TRUE(EncodePng(surface) == test::ReadFileBytes(path));
  }
  EXPECT_TRUE(EncodePng(Surface()).empty());
  std::string error;
  // The parent folder does not exist, so opening the file fails, and the error text must carry the
  // system's reason.
  EXPECT_FALSE(WriteOutputFile((folder / "missing" / "f.png").string(), "abc", 3, 0666, error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  fs::remove_all(folder);
}

// The factors differ, 3 across and 2 down, so swapping the axes would be noticed: pixel (7,3) of
// the result must be pixel (2,1) of the source.
TEST(RenderParts, WholeMultiplesRepeatPixels) {
  const Surface source = Gradient(3, 2);
  const Surface scaled = ScaleFrame(source, 9, 4);
  // Asserted before the loop reads columns up to 8 of each row.
  ASSERT_EQ(scaled.width, 9);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(scaled.row(y)[x], source.row(y / 2)[x / 3]) << x << "," << y;
  EXPECT_TRUE(ScaleFrame(source, 3, 2).pixels == source.pixels);
  EXPECT_EQ(ScaleFrame(source, 4, 3).width, 4);  // smoothed, not a multiple
}

TEST(RenderParts, GifPaletteKeepsFewColoursExactAndSpreadsMany) {
  // Up to 256 colours at 5 bits per channel come back as they are.
  std::vector<uint32_t> counts(1 << 15, 0);
  // The low three bits of each channel are zero, so five bits per channel hold these colours
  // without loss.
  const uint32_t few[] = {0x000000, 0xf8f8f8, 0xf80000, 0x00f800, 0x0000f8, 0x808080};
  for (uint32_t colour : few) counts[ToRgb555(colour)] = 10;
  GifPalette palette = MakeGifPalette(counts);
  EXPECT_EQ(palette.size, 6);
  for (uint32_t colour : few) {
    // Two lookups: the 15-bit colour gives an entry number, and the entry gives a 24-bit colour.
    // The comparison goes back to 15 bits, so it does not matter how the entry fills its low three
    // bits.
    const uint32_t back = palette.colours[palette.indexOf[ToRgb555(colour)]];
    EXPECT_EQ(ToRgb555(back), ToRgb555(colour)) << std::hex << colour;
  }
  // Every colour: 256 entries, and no colour far from its entry.
  counts.assign(1 << 15, 1);
  palette = MakeGifPalette(counts);
  EXPECT_EQ(palette.size, 256);
  int worst = 0;
  for (uint32_t c = 0; c < counts.size(); ++c) {
    const uint32_t entry = palette.colours[palette.indexOf[c]];
    for (int ch = 0; ch < 3; ++ch) {
      // Channel 0 is red: bits 10 to 14 of the 15-bit colour against bits 16 to 23 of the entry.
      // Green and blue follow at 5 and 8 bits less.
      const int five = (c >> (10 - 5 * ch)) & 31, eight = (entry >> (16 - 8 * ch)) & 0xff;
      // Repeating the top bits at the bottom stretches 0 to 31 over 0 to 255: 31 becomes 248 + 7 =
      // 255, and 16 becomes 128 + 4 = 132.
      worst = std::max(worst, std::abs(((five << 3) | (five >> 2)) - eight));
    }
  }
  // 32768 colours on 256 entries is 128 for each on average, such as a block of 4 by 4 by 8 steps.
  // The end of its long side is 3.5 steps from the middle, about 29 in 8 bits, so 40 leaves some
  // room for uneven blocks.
  EXPECT_LE(worst, 40);
}

}  // namespace
}  // namespace brontavel
