// The logo on its own: placing, fading, drifting, the distortion modes' timings and looks, and
// movie and GIF logos played from their temporary file.
#include "effects/picture/logo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "core/slot_fields.h"
#include "platform/picture.h"
#include "support/effect_fixture.h"
#include "support/golden.h"
#include "support/scratch.h"
#include "support/test_movies.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;
using test::TestMovieKind;

// Every picture these tests build avoids colour 0, so a pixel equal to this value is one the logo
// didn't cover. The checks for hidden and empty logos depend on that.
constexpr uint32_t kBackground = 0;

Surface PictureOf(int width, int height, const std::function<uint32_t(int, int)>& colour) {
  Surface picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.row(y)[x] = colour(x, y);
  return picture;
}

// Stripes, a frame and a diagonal, so bends, rolls and turns show in a golden frame.
Surface Pattern(int width, int height) {
  // The order of the tests matters: the frame wins over the diagonal and the diagonal over the
  // stripes. Even bands of four rows gain one step of green per column, so a sideways shift shows
  // too; at x = 100 the green byte is 0x40 + 100 = 0xA4. It would carry into red from column 192,
  // beyond any width used here.
  return PictureOf(width, height, [=](int x, int y) -> uint32_t {
    if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) return 0xF0E060;
    if (x - y * 3 >= 0 && x - y * 3 < 4) return 0xFFFFFF;
    return (y / 4) % 2 ? 0x2060D0 : 0xD04020 + static_cast<uint32_t>(x) * 0x000100;
  });
}

// Gives each slice its own colour, never the background's. Red rises by 4 and blue by 3 per slice,
// so slice 49 has red 0x10 + 196 = 0xD4 and blue 147. Red would overflow its byte from slice 60
// on.
uint32_t RowColour(int i) { return 0x102000u + static_cast<uint32_t>(i) * 0x040003u; }

// A logo over a small screen: slot fields set by the test, then load, start and frames as
// the frame loop runs them.
struct LogoRun {
  explicit LogoRun(int width = 320, int height = 160) : fixture(width, height) {
    fixture.switches.logoEnabled = 1;
  }
  // Runs before the members are destroyed, so the context is still alive. Tests that have already
  // called FreeLogo reach it a second time here, so freeing an already freed logo has to be
  // harmless.
  ~LogoRun() { FreeLogo(logo, fixture.context); }

  // Writes straight into the slot's image, so call it before start(), which loads from there. To
  // change the mode of a running logo, tests write controls.logo.mode instead.
  LogoRun& field(size_t offset, int32_t value) {
    fixture.image.setInt32(SlotId::LG0, offset, value);
    return *this;
  }
  LogoRun& picture(const Surface& picture) {
    fixture.image.setBytes(SlotId::LG0, LG0Fields::data.offset, EncodeBmp(picture));
    return *this;
  }
  // The bytes go into the same data field a still picture uses; the movie flag, the length and the
  // extension tell the two apart. GIFs are set up this way as well.
  LogoRun& movie(const std::vector<uint8_t>& bytes, const std::string& extension) {
    fixture.image.setBytes(SlotId::LG0, LG0Fields::data.offset, bytes);
    fixture.image.setText(SlotId::LG0, LG0Fields::extension.offset, extension, LG0Fields::extension.width);
    return field(LG0Fields::movie.offset, 1)
        .field(LG0Fields::movieLength.offset, static_cast<int32_t>(bytes.size()));
  }
  LogoRun& fading(int32_t step, int32_t limit) {
    return field(LG0Fields::fade.offset, 1)
        .field(LG0Fields::fadeStep.offset, step)
        .field(LG0Fields::fadeLimit.offset, limit);
  }
  // Load comes before start, and neither draws a frame: after this call a fading logo still has
  // opacity 0, and the first frame() takes the first fade step.
  LogoRun& start() {
    LoadLogo(logo, fixture.context);
    StartLogo(logo, fixture.context);
    return *this;
  }
  const Surface& frame() {
    return fixture.frame([&] { DrawLogo(logo, fixture.context); }, kBackground);
  }
  // Returns the last of the frames drawn. The loop draws count - 1 of them and the return draws
  // one more, so a count of 0 would still draw a frame.
  const Surface& frames(int count) {
    for (int i = 1; i < count; ++i) frame();
    return frame();
  }
  uint32_t pixel(int x, int y) const { return fixture.renderer.backBuffer().row(y)[x]; }

  test::EffectFixture fixture;
  Logo logo;
};

TEST(Logo, FadeInClimbsByItsStepAndStopsBelowTheLimit) {
  // The limit itself is never reached: with step 5 and limit 255 the logo holds at 250, since 250
  // + 5 is not below 255. With step 100 it goes 100, 200 and stays there.
  const struct {
    int32_t step, limit, held;
  } cases[] = {{5, 255, 250}, {5, 250, 245}, {100, 255, 200}};
  for (const auto& c : cases) {
    LogoRun run;
    run.picture(Pattern(20, 10)).fading(c.step, c.limit).start();
    EXPECT_EQ(run.logo.opacity, 0);
    int32_t expected = 0;
    // The slowest case needs 50 frames to get to 250, so 80 frames also show that the level holds.
    for (int frame = 0; frame < 80; ++frame) {
      run.frame();
      if (expected + c.step < c.limit) expected += c.step;
      ASSERT_EQ(run.logo.opacity, expected) << "step " << c.step << " frame " << frame;
    }
    EXPECT_EQ(run.logo.opacity, c.held);
  }
}

TEST(Logo, FadeOutLowersByFiveThenSwitchesItsEntryOff) {
  // 250 takes 50 frames down to 0; 12 goes 7, 2 and is then off, without stopping at 0; 5 gives
  // one frame at 0; 0 skips the loop below and is switched off by the very first frame.
  for (const int32_t from : {250, 12, 5, 0}) {
    LogoRun run;
    // Mode 9 keeps the roll's counters moving, so the zeroing checked at the end has something to
    // reset.
    run.picture(Pattern(20, 10)).field(LG0Fields::mode.offset, 9).fading(5, 255).start();
    run.frames(3);
    run.logo.opacity = from;
    // The same value LogoReachedEnd sets; a negative switch makes DrawLogo lower the opacity
    // instead of raising it.
    run.fixture.switches.logoEnabled = -1;
    run.logo.counters.pulseAngle = 9;
    for (int32_t level = from - 5; level >= 0; level -= 5) {
      run.frame();
      ASSERT_EQ(run.logo.opacity, level) << "from " << from;
      // The layer's value has to stay untouched during the whole fade, the frame at opacity 0
      // included; only the frame after that may write 0.
      ASSERT_EQ(run.fixture.layers.visible(kLogoLayer), -2) << "still on at " << level;
    }
    run.frame();
    EXPECT_EQ(run.logo.opacity, 0);
    EXPECT_EQ(run.fixture.layers.visible(kLogoLayer), 0) << "off once it would go below 0";
    // Zeroed, so this frame's roll starts again from the last row.
    EXPECT_EQ(run.logo.counters.rowCounter, 9);
    EXPECT_EQ(run.logo.counters.phase, 0);
    EXPECT_EQ(run.logo.counters.pulseAngle, 9) << "not a counter the fade-out resets";
  }
}

TEST(Logo, DriftSwingsWithItsPeriod) {
  const struct {
    // The sideways drift advances 1 degree a frame and the vertical one 5 degrees, hence 360 and
    // 72 frames for a full swing.
    size_t field;
    int32_t period;
  } cases[] = {{LG0Fields::driftX.offset, 360}, {LG0Fields::driftY.offset, 72}};
  for (const auto& c : cases) {
    LogoRun run;
    run.picture(Pattern(20, 10))
        .field(LG0Fields::x.offset, 100)
        .field(LG0Fields::y.offset, 60)
        .field(c.field, 30)
        .start();
    std::vector<int32_t> offsets;
    for (int frame = 0; frame < 2 * c.period; ++frame) {
      run.frame();
      offsets.push_back(c.field == LG0Fields::driftX.offset ? run.logo.driftOffsetX
                                                     : run.logo.driftOffsetY);
    }
    EXPECT_EQ(*std::max_element(offsets.begin(), offsets.end()), 30);
    EXPECT_EQ(*std::min_element(offsets.begin(), offsets.end()), -30);
    // Two full periods were recorded, so each frame can be compared with the one a period later.
    for (int frame = 0; frame < c.period; ++frame)
      ASSERT_EQ(offsets[frame], offsets[frame + c.period]);
    // The repeat check alone would also accept a swing that runs twice as fast; values half a
    // period apart have to differ as well.
    EXPECT_NE(offsets[0], offsets[c.period / 2]);
    // Index 0 already holds the offset after one step, hence the - 1: index 89 is 90 steps of 1
    // degree, index 17 is 18 steps of 5 degrees.
    const int quarter = c.period / 4 - 1;  // the frame that reaches 90 degrees
    EXPECT_EQ(offsets[quarter], 30);
  }
  LogoRun run;  // drawn where the drift puts it: 90 degrees after 90 frames
  run.picture(Pattern(20, 10))
      .field(LG0Fields::x.offset, 100)
      .field(LG0Fields::y.offset, 60)
      .field(LG0Fields::driftX.offset, 30)
      .start();
  run.frames(90);
  // The left edge is at 100 + 30 = 130, so column 129 is still background.
  EXPECT_EQ(run.pixel(129, 60), kBackground);
  EXPECT_NE(run.pixel(130, 60), kBackground);
}

TEST(Logo, MinusOneCentresWithIntegerHalves) {
  LogoRun run(640, 480);
  run.picture(Pattern(101, 51)).field(LG0Fields::x.offset, -1).field(LG0Fields::y.offset, -1).start();
  // Screen and picture are halved separately: 640 / 2 - 101 / 2 = 320 - 50 = 270, and 240 - 25 =
  // 215. Halving the difference would give 269 and 214.
  EXPECT_EQ(run.logo.x, 270);
  EXPECT_EQ(run.logo.y, 215);
  EXPECT_EQ(run.logo.w1, 100);
  EXPECT_EQ(run.logo.h1, 50);
  run.frame();
  EXPECT_EQ(run.pixel(269, 215), kBackground);
  EXPECT_EQ(run.pixel(270, 215), 0xF0E060u);
  // The picture's last pixel, 100 columns and 50 rows from its first, so the whole picture is
  // drawn unscaled.
  EXPECT_EQ(run.pixel(370, 265), 0xF0E060u);
}

TEST(Logo, PlainLogoIgnoresADistortionModeItHasNoSlicesFor) {
  LogoRun plain, steered;
  plain.picture(Pattern(40, 20)).field(LG0Fields::x.offset, 10).field(LG0Fields::y.offset, 10).start();
  steered.picture(Pattern(40, 20)).field(LG0Fields::x.offset, 10).field(LG0Fields::y.offset, 10).start();
  // Set only after the start, so the logo was loaded without a distortion mode; the frames must
  // then equal those of the plain logo.
  steered.fixture.controls.logo.mode = 5;
  EXPECT_EQ(steered.frames(3).pixels, plain.frames(3).pixels);
}

// The logo turned by modes 13 and 14 against one turned by hand.
Surface TurnedBy(float degrees) {
  // The screen size, the pattern, the position and the full opacity have to match the logo in
  // TurningModesShareOneAngle, because the two frames are compared pixel by pixel.
  test::EffectFixture fixture(320, 160);
  const std::vector<uint8_t> bmp = EncodeBmp(Pattern(60, 30));
  fixture.renderer.createSpriteFromPicture(1, bmp.data(), bmp.size(), true);
  fixture.renderer.createSprite3D(1);
  fixture.renderer.rotateSprite3D(1, degrees, false);
  return fixture.frame([&] { fixture.renderer.showSprite3D(1, 100, 50, 255); }, kBackground);
}

TEST(Logo, TurningModesShareOneAngle) {
  // Mode 14 adds a degree a frame and mode 13 takes one off the same angle, so 30 frames of one
  // and 10 of the other leave 20. A full turn either way returns to 0, while a partial backward
  // turn stays negative.
  const struct {
    std::vector<std::pair<int, int>> steps;
    float angle;
  } cases[] = {
      {{{14, 1}}, 1},      {{{14, 359}}, 359}, {{{14, 360}}, 0},           {{{13, 1}}, -1},
      {{{13, 359}}, -359}, {{{13, 360}}, 0},   {{{14, 30}, {13, 10}}, 20}, {{{13, 5}, {14, 2}}, -3},
  };
  for (const auto& c : cases) {
    LogoRun run;
    // The slot starts with a turning mode, so the logo is loaded for turning before the controls
    // switch between the two.
    run.picture(Pattern(60, 30))
        .field(LG0Fields::mode.offset, c.steps[0].first)
        .field(LG0Fields::x.offset, 100)
        .field(LG0Fields::y.offset, 50)
        .start();
    const Surface* last = nullptr;
    for (const auto& [mode, frames] : c.steps) {
      run.fixture.controls.logo.mode = mode;
      last = &run.frames(frames);
    }
    EXPECT_EQ(run.logo.counters.rotationAngle, static_cast<int32_t>(c.angle));
    EXPECT_EQ(last->pixels, TurnedBy(c.angle).pixels) << "angle " << c.angle;
  }
}

enum class Look { Hidden, Whole, Partial };

// Mode 9 looks down a column of the rows, mode 10 along a row of the columns; slice i has
// RowColour(i), and place 0 has no slice.
Look Classify(const LogoRun& run, bool alongX, int limit) {
  // Both start true and a single mismatch clears them; Partial is what remains when neither
  // survives.
  bool hidden = true, whole = true;
  for (int j = 0; j <= limit; ++j) {
    // The logo lies at (10, 10) and is 8 pixels across, so the fixed coordinate 12 falls inside it
    // and j walks along the slices.
    const uint32_t pixel = alongX ? run.pixel(10 + j, 12) : run.pixel(12, 10 + j);
    hidden = hidden && pixel == kBackground;
    whole = whole && pixel == (j == 0 ? kBackground : RowColour(j));
  }
  return hidden ? Look::Hidden : whole ? Look::Whole : Look::Partial;
}

TEST(Logo, RollsUnrollShowRollAwayAndHide) {
  // 50 slices, a pause of 1 s (30 frames): 49 frames unrolling (the last of which already
  // shows the whole logo), 60 whole, 49 rolling away, 15 hidden. The first cycle starts with
  // a frame of only the last slice.
  const std::vector<std::pair<Look, int>> expected = {
      {Look::Partial, 49}, {Look::Whole, 61}, {Look::Partial, 49}, {Look::Hidden, 15},
      {Look::Partial, 48}, {Look::Whole, 61}, {Look::Partial, 49}, {Look::Hidden, 15}};
  for (const bool alongX : {false, true}) {
    LogoRun run;
    // 50 slices of one colour each along the rolling axis, so a single line of pixels tells which
    // slice is where.
    const Surface picture = alongX ? PictureOf(50, 8, [](int x, int) { return RowColour(x); })
                                   : PictureOf(8, 50, [](int, int y) { return RowColour(y); });
    run.picture(picture).field(LG0Fields::mode.offset, alongX ? 10 : 9).field(LG0Fields::pause.offset, 1);
    run.field(LG0Fields::x.offset, 10).field(LG0Fields::y.offset, 10).start();
    std::vector<std::pair<Look, int>> runs;
    // The first cycle takes 49 + 61 + 49 + 15 = 174 frames and the second 173, so 347 frames end
    // exactly with the second hidden stretch; one more would add a ninth run.
    for (int frame = 0; frame < 347; ++frame) {
      run.frame();
      const Look look = Classify(run, alongX, 49);
      // Collapses equal neighbouring looks into one entry with its length, the form of the
      // expected list.
      if (runs.empty() || runs.back().first != look)
        runs.push_back({look, 1});
      else
        ++runs.back().second;
    }
    EXPECT_EQ(runs, expected) << (alongX ? "mode 10" : "mode 9");
  }
}

TEST(Logo, FoldWithOwnOpacityIgnoresTheFade) {
  for (const int mode : {11, 12}) {
    LogoRun fading, opaque;
    fading.picture(Pattern(60, 30))
        .field(LG0Fields::mode.offset, mode)
        .field(LG0Fields::x.offset, 100)
        .field(LG0Fields::y.offset, 50);
    fading.fading(5, 255).start();
    opaque.picture(Pattern(60, 30))
        .field(LG0Fields::mode.offset, mode)
        .field(LG0Fields::x.offset, 100)
        .field(LG0Fields::y.offset, 50);
    opaque.start();
    // After 4 frames the fading logo is only at opacity 20. Mode 11 uses that level, so its frames
    // differ; mode 12 doesn't, so they are equal.
    const bool same = fading.frames(4).pixels == opaque.frames(4).pixels;
    EXPECT_EQ(same, mode == 12) << "mode " << mode;
  }
}

TEST(Logo, GoldenFramesOfEveryMode) {
  for (int mode = 1; mode <= 14; ++mode) {
    // A new run for each mode, so no counter or angle carries over into the next golden frame.
    LogoRun run;
    run.picture(Pattern(120, 40)).field(LG0Fields::mode.offset, mode).field(LG0Fields::pause.offset, 1);
    run.field(LG0Fields::x.offset, 100).field(LG0Fields::y.offset, 60).start();
    // 36 frames: the wave angle at 54 degrees, the echo 6 pixels out, the rolls half-way.
    ExpectMatchesGolden(run.frames(36), "logo-mode-" + std::to_string(mode));
  }
}

// Movie frame k, made to be read back through a lossy codec: eight columns of 8 pixels, light
// where bit i of k is set, dark elsewhere.
std::vector<Surface> IndexFrames(int count) {
  std::vector<Surface> frames;
  for (int k = 0; k < count; ++k)
    frames.push_back(PictureOf(64, 32, [k](int x, int) -> uint32_t {
      // Frame 5, binary 101, has columns 0 and 2 light. Eight columns can tell 256 frames apart.
      return (k >> (x / 8)) & 1 ? 0xE0E0E0 : 0x202020;
    }));
  return frames;
}

// Which of IndexFrames the logo at (100, 60) shows.
int ShownIndex(const LogoRun& run) {
  // Samples the middle of each column, away from the edges a lossy codec blurs, and halfway down
  // the 32 rows. Green is near 224 or 32, so 128 leaves a wide margin. An undrawn logo reads as 0,
  // just like frame 0.
  int k = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (((run.pixel(100 + bit * 8 + 4, 76) >> 8) & 255) > 128) k |= 1 << bit;
  return k;
}

// The frames of a GIF last 100 ms each in the file, ten frames of a 100-frames-a-second demo;
// the logo shows one a frame all the same.
TEST(Logo, AnimatedGifShowsAFrameEachFrameAndStartsOverAfterItsCount) {
  // Declared before the run, so the run's destructor frees the logo and its file while the folder
  // and TMPDIR are still in place.
  const test::TemporaryFolder temporary("logo");
  const test::ScopedEnvironment temporaryFolder("TMPDIR", temporary.path().string());
  LogoRun run;
  run.movie(test::TestMovieBytes(TestMovieKind::AnimatedGif, IndexFrames(10), 100), "gif");
  run.field(LG0Fields::x.offset, 100).field(LG0Fields::y.offset, 60).start();
  EXPECT_EQ(run.logo.gifFrameCount, 10);
  std::vector<int> shown;
  // One round is 11 frames, 0 to 9 and then 9 again; 24 frames cover two rounds and the start of a
  // third.
  for (int frame = 0; frame < 24; ++frame) {
    run.frame();
    shown.push_back(ShownIndex(run));
    if (frame == 5) ExpectMatchesGolden(run.fixture.renderer.backBuffer(), "logo-gif");
  }
  // Counted past its 10 frames it starts over; the frame in between stays on the last frame.
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 0,
                                     1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 0, 1}));
}

// The frame-loop start shows movie frame 0; every tenth frame then shows the next one, so
// frame k is on screen from the demo's 10k-th frame, and the last one stays.
TEST(Logo, MovieShowsItsNextFrameEveryPausePlusOneFrames) {
  constexpr int kMovieFrames = 75;
  const test::TemporaryFolder temporary("logo");
  const test::ScopedEnvironment temporaryFolder("TMPDIR", temporary.path().string());
  LogoRun run;
  run.movie(test::TestMovieBytes(TestMovieKind::MjpegAvi, IndexFrames(kMovieFrames), 40), "avi");
  run.field(LG0Fields::pause.offset, 9)
      .field(LG0Fields::x.offset, 100)
      .field(LG0Fields::y.offset, 60)
      .field(LG0Fields::mode.offset, 3)
      .start();
  EXPECT_EQ(run.fixture.controls.logo.mode, 0) << "a movie logo is never distorted";
  EXPECT_EQ(run.logo.gifFrameCount, 0);
  // Counts from 1 because the start already shows movie frame 0: frames 1 to 9 keep it and frame
  // 10 shows the next. The last, 74, appears at frame 740 and has to stay until 770.
  for (int frame = 1; frame <= kMovieFrames * 10 + 20; ++frame) {
    run.frame();
    ASSERT_EQ(ShownIndex(run), std::min(frame / 10, kMovieFrames - 1)) << "demo frame " << frame;
  }
  ExpectMatchesGolden(run.fixture.renderer.backBuffer(), "logo-movie");
}

TEST(Logo, MovieFileLivesInThePrivateFolderUntilFree) {
  const test::TemporaryFolder temporary("logo");
  const test::ScopedEnvironment temporaryFolder("TMPDIR", temporary.path().string());
  // Of the extension "../" nothing may reach the file name, so the file stays inside the folder as
  // "Movie.".
  const struct { std::string extension, name; } cases[] = {{"avi", "Movie.avi"}, {"../", "Movie."}};
  for (const auto& c : cases) {
    auto run = std::make_unique<LogoRun>();
    run->movie(test::TestMovieBytes(TestMovieKind::MjpegAvi, IndexFrames(2), 100), c.extension)
        .start();
    const std::string path = temporary.file("Brontavel/" + c.name);
    EXPECT_EQ(run->logo.moviePath, path);
    struct stat info;
    // lstat doesn't follow links, so the check below would fail for a symlink even if its target
    // were a regular file.
    ASSERT_EQ(lstat(path.c_str(), &info), 0) << path;
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(temporary.file("Brontavel").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    run->frame();
    // Freed by hand so that the logo can still be inspected afterwards.
    FreeLogo(run->logo, run->fixture.context);
    EXPECT_FALSE(fs::exists(path)) << "deleted by the free";
    EXPECT_FALSE(run->logo.movie.isOpen());
  }
}

TEST(Logo, MovieThatCannotPlayLeavesTheLogoEmpty) {
  const test::TemporaryFolder temporary("logo");
  const test::ScopedEnvironment temporaryFolder("TMPDIR", temporary.path().string());
  const std::vector<uint8_t> garbage(3000, 0x5A);
  LogoRun run;
  // The start has to survive bytes that are no movie: nothing is opened, nothing is drawn, and no
  // file remains after the free.
  run.movie(garbage, "avi").field(LG0Fields::x.offset, 100).field(LG0Fields::y.offset, 60).start();
  EXPECT_FALSE(run.logo.movie.isOpen());
  for (uint32_t pixel : run.frames(3).pixels) ASSERT_EQ(pixel, kBackground);
  FreeLogo(run.logo, run.fixture.context);
  EXPECT_FALSE(fs::exists(temporary.file("Brontavel/Movie.avi")));
}

// Whatever was planted at the movie's path is replaced by a fresh file; what a planted
// symlink points to is never written.
TEST(Logo, MovieReplacesWhatWasPlantedAtItsPath) {
  const test::TemporaryFolder temporary("logo");
  const test::ScopedEnvironment temporaryFolder("TMPDIR", temporary.path().string());
  // The folder has to exist before the link can be put in it, and it gets the 0700 mode that the
  // player's own folder has.
  fs::create_directory(temporary.file("Brontavel"));
  fs::permissions(temporary.file("Brontavel"), fs::perms::owner_all);
  // The link's target doesn't exist. Writing through the link would create it, so its absence at
  // the end proves that the link was replaced and not followed.
  fs::create_symlink(temporary.file("elsewhere"), temporary.file("Brontavel/Movie.mp4"));
  LogoRun run;
  run.movie(test::TestMovieBytes(TestMovieKind::Mpeg4Mp4, IndexFrames(2), 100), "mp4")
      .field(LG0Fields::x.offset, 100)
      .field(LG0Fields::y.offset, 60)
      .start();
  EXPECT_TRUE(run.logo.movie.isOpen());
  EXPECT_FALSE(fs::is_symlink(temporary.file("Brontavel/Movie.mp4")));
  FreeLogo(run.logo, run.fixture.context);
  EXPECT_FALSE(fs::exists(temporary.file("elsewhere")));
}

TEST(Logo, EndOfEntryFadesOutAndStartOverFadesIn) {
  LogoRun run;
  run.picture(Pattern(20, 10))
      .field(LG0Fields::mode.offset, 9)
      .field(LG0Fields::pause.offset, 1)
      .fading(5, 255)
      .start();
  // 20 steps of 5 bring the opacity to 100; the two fade-out frames below take it to 90.
  run.frames(20);
  LogoReachedEnd(run.logo, run.fixture.context);
  EXPECT_EQ(run.fixture.switches.logoEnabled, -1);
  EXPECT_EQ(run.fixture.layers.visible(kLogoLayer), 1);
  run.frames(2);
  EXPECT_EQ(run.logo.opacity, 90);

  // Restarting in the middle of the fade-out drops the remaining opacity and the roll's position,
  // so the logo fades in from 0 instead of from 90.
  RestartLogo(run.logo, run.fixture.context);
  EXPECT_EQ(run.fixture.switches.logoEnabled, 1);
  EXPECT_EQ(run.logo.opacity, 0);
  EXPECT_EQ(run.logo.counters.rowCounter, 0);
  run.frame();
  EXPECT_EQ(run.logo.opacity, 5);
  EXPECT_EQ(run.logo.counters.rowCounter, 9) << "the roll starts again from the last row";
}

}  // namespace
}  // namespace brontavel
