// The movie player: sizes and frame counts, one frame further on per render while playing
// whatever the movie's own timing, stop rewinding, and a reason for every movie it refuses.
#include "platform/movie.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "support/scratch.h"
#include "support/test_movies.h"

namespace brontavel {
namespace {

using test::TestMovieKind;

// The position in this table doubles as the frame number. Channels are either 0x20 or 0xE0, 192
// apart, so a tolerance of 24 can never match two entries.
constexpr uint32_t kColours[] = {0xE02020, 0x20E020, 0x2020E0, 0xE0E020};
// Every frame lasts this long, so the time cases below step in hundreds.
constexpr int kFrameMs = 100;

// Makes one frame per entry of kColours, in that order, each with a white box on the coloured
// ground.
std::vector<Surface> ColourFrames(int width, int height) {
  std::vector<Surface> frames;
  for (uint32_t colour : kColours)
    frames.push_back(test::TestMovieFrame(width, height, colour, 0xFFFFFF));
  return frames;
}

int Channel(uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 255); }

// Which of kColours a pixel of a lossy frame shows; -1 when none is near.
int ColourIndex(uint32_t pixel) {
  // All three channels must be within 23 of the entry. 0xD82828 is 8 away from the first colour in
  // each channel and gives 0; white is 31 away from 0xE0 and gives -1, so the box is never taken
  // for a frame colour.
  for (int i = 0; i < 4; ++i) {
    bool near = true;
    for (int shift : {0, 8, 16})
      near = near && std::abs(Channel(pixel, shift) - Channel(kColours[i], shift)) < 24;
    if (near) return i;
  }
  return -1;
}

// The colour index of the frame rendered next; the bottom-right corner is off the box.
int NextFrame(MoviePlayer& movie, Surface& target) {
  EXPECT_EQ(movie.renderFrame(target), MovieError::None);
  return ColourIndex(target.row(target.height - 1)[target.width - 1]);
}

std::vector<int> NextFrames(MoviePlayer& movie, Surface& target, int count) {
  std::vector<int> shown;
  for (int i = 0; i < count; ++i) shown.push_back(NextFrame(movie, target));
  return shown;
}

// Runs the test below once for each container kind listed in the instantiation.
class MovieKinds : public ::testing::TestWithParam<TestMovieKind> {};

TEST_P(MovieKinds, OpensWithSizeAndFrameCountAndStepsOneFramePerRender) {
  const test::TemporaryFolder folder("movie");
  const std::string path = folder.file("movie");
  ASSERT_TRUE(test::WriteTestMovie(path, GetParam(), ColourFrames(32, 16), kFrameMs));
  MoviePlayer movie;
  ASSERT_EQ(movie.open(path), MovieError::None);
  EXPECT_EQ(movie.width(), 32);
  EXPECT_EQ(movie.height(), 16);
  EXPECT_EQ(movie.frameCount(), 4);

  Surface target(32, 16);
  EXPECT_EQ(NextFrames(movie, target, 2), (std::vector<int>{0, 0}))
      << "a movie not yet played stays on its first frame";
  movie.play();
  EXPECT_TRUE(movie.playing());
  // Each frame lasts 100 ms in the file; that does not matter here. The last one stays.
  EXPECT_EQ(NextFrames(movie, target, 3), (std::vector<int>{0, 1, 2}));
  movie.play();
  EXPECT_EQ(NextFrames(movie, target, 3), (std::vector<int>{3, 3, 3})) << "plays on";

  movie.stop();
  EXPECT_FALSE(movie.playing());
  EXPECT_EQ(NextFrames(movie, target, 2), (std::vector<int>{0, 0})) << "stop rewinds";
  movie.play();
  EXPECT_EQ(NextFrames(movie, target, 2), (std::vector<int>{0, 1})) << "played again from the start";
}

INSTANTIATE_TEST_SUITE_P(Kinds, MovieKinds,
                         ::testing::Values(TestMovieKind::MjpegAvi, TestMovieKind::Mpeg4Mp4,
                                           TestMovieKind::AnimatedGif));

TEST(Movie, FramesAreTheSameOnEveryRunAndScaleToTheTarget) {
  const test::TemporaryFolder folder("movie");
  const std::string path = folder.file("movie.avi");
  ASSERT_TRUE(test::WriteTestMovie(path, TestMovieKind::MjpegAvi, ColourFrames(32, 16), kFrameMs));
  MoviePlayer first, second;
  ASSERT_EQ(first.open(path), MovieError::None);
  ASSERT_EQ(second.open(path), MovieError::None);
  Surface a(32, 16), b(32, 16);
  ASSERT_EQ(first.renderFrame(a), MovieError::None);
  ASSERT_EQ(second.renderFrame(b), MovieError::None);
  EXPECT_EQ(a.pixels, b.pixels);
  for (uint32_t pixel : a.pixels) EXPECT_EQ(pixel >> 24, 0u);

  Surface half(16, 8);
  ASSERT_EQ(first.renderFrame(half), MovieError::None);
  EXPECT_EQ(ColourIndex(half.row(7)[15]), 0);
  EXPECT_EQ(half.row(2)[2], 0xFFFFFFu & half.row(2)[2]);
  EXPECT_GT(Channel(half.row(2)[2], 8), 200) << "the box of the top-left quarter is kept";
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the file is complete on return.
  // Binary mode keeps the bytes as given.
  std::ofstream(path, std::ios::binary) << bytes;
}

// GIF stores the low byte first: 5000 is 0x1388 and becomes 0x88, 0x13.
std::string Le16(int v) { return {static_cast<char>(v & 255), static_cast<char>(v >> 8)}; }

// A GIF with a screen of width x height and no image in it.
std::string EmptyGif(int width, int height) {
  // The length 4 is needed because the text begins with zero bytes and would otherwise end at
  // once. The zeros say there is no global colour table; the semicolon is the GIF trailer.
  return "GIF89a" + Le16(width) + Le16(height) + std::string("\0\0\0;", 4);
}

TEST(Movie, SaysWhyItRefusesAMovie) {
  const test::TemporaryFolder folder("movie");
  const std::string movie = folder.file("movie.avi");
  ASSERT_TRUE(test::WriteTestMovie(movie, TestMovieKind::MjpegAvi, ColourFrames(32, 16), kFrameMs));
  WriteFile(folder.file("text.avi"), "this is not a movie at all, only some words of text\n");
  // A playlist would make the demuxer open what it names: refused though its entry is fine.
  WriteFile(folder.file("list.m3u8"),
            "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + movie + "\n#EXT-X-ENDLIST\n");
  // MPEG-1 video in an MPEG program stream: a container the player reads, a codec it does not.
  ASSERT_TRUE(test::WriteTestMovie(folder.file("movie.mpg"), TestMovieKind::Mpeg1Mpg,
                                   ColourFrames(32, 16), 40));
  WriteFile(folder.file("empty.gif"), EmptyGif(8, 8));
  WriteFile(folder.file("huge.gif"), EmptyGif(5000, 8));
  const struct {
    std::string path;
    MovieError error;
  } cases[] = {
      {folder.file("missing.avi"), MovieError::CannotOpenFile},
      {folder.path(), MovieError::CannotOpenFile},
      {folder.file("text.avi"), MovieError::UnknownFormat},
      {folder.file("list.m3u8"), MovieError::UnknownFormat},
      {folder.file("movie.mpg"), MovieError::UnsupportedCodec},
      {folder.file("empty.gif"), MovieError::NoFrame},
      {folder.file("huge.gif"), MovieError::BadVideoSize},
  };
  for (const auto& c : cases) {
    MoviePlayer player;
    EXPECT_EQ(player.open(c.path), c.error) << c.path;
    EXPECT_EQ(player.lastError(), c.error);
    EXPECT_FALSE(player.isOpen());
    EXPECT_EQ(player.frameCount(), 0);
    Surface target(4, 4);
    EXPECT_EQ(player.renderFrame(target), MovieError::NotOpen);
    EXPECT_STRNE(MovieErrorText(c.error), MovieErrorText(MovieError::None));
  }
}

TEST(Movie, ClosingForgetsTheMovie) {
  const test::TemporaryFolder folder("movie");
  const std::string path = folder.file("movie.gif");
  ASSERT_TRUE(test::WriteTestMovie(path, TestMovieKind::AnimatedGif, ColourFrames(8, 8), kFrameMs));
  MoviePlayer movie;
  ASSERT_EQ(movie.open(path), MovieError::None);
  movie.play();
  movie.close();
  EXPECT_FALSE(movie.isOpen());
  EXPECT_FALSE(movie.playing());
  EXPECT_EQ(movie.width(), 0);
  Surface target(8, 8);
  EXPECT_EQ(movie.renderFrame(target), MovieError::NotOpen);
}

}  // namespace
}  // namespace brontavel
