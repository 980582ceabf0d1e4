// brontavel-render's options, run on the built player with its default demo: the player's own
// options after "--", frame counts from seconds, the frame interval, the demo ending by its
// quit key, a screenshot in a headless run, key names, and the summary line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "support/programs.h"
#include "support/run_program.h"
#include "support/scratch.h"
#include "support/slot_image.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;

using test::kPlayer;
using test::kRenderProgram;

using Outcome = test::ProgramResult;

// Starts the built brontavel-render as a separate program and judges it from outside: by exit
// code, by its two output streams and by the files it leaves in a scratch folder. The tests go
// through Render, which puts the player file first among the arguments unless told not to.
// RenderedFrames then reads the frame count from standard output, and FilesIn lists what was
// written. Runs within one test share root, so files stay for the next run unless the test removes
// them.
class RenderOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing build gives this one
    // message.
    ASSERT_TRUE(fs::exists(kRenderProgram) && fs::exists(kPlayer))
        << "build brontavel-render and brontavel first";
    fs::create_directories(root / "home");
  }

  // Runs in root, with HOME in root/home and no user-dirs file.
  Outcome Render(std::vector<std::string> args, bool withPlayer = true) {
    if (withPlayer) args.insert(args.begin(), kPlayer);
    return test::RunProgram(kRenderProgram,
                            {args, root.string(),
                             {"HOME=" + (root / "home").string(),
                              "XDG_CONFIG_HOME=" + (root / "no-config").string()}});
  }

  std::vector<std::string> FilesIn(const fs::path& folder) const {
    std::vector<std::string> names;
    // A folder that was never created counts as empty, so cases that write no pictures can compare
    // with an empty list.
    if (!fs::is_directory(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // The directory iterator gives no fixed order; sorting lets the tests compare with a plain
    // list of names.
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TemporaryFolder scratch{"render-options"};
  // Must stay below scratch: members are initialised in declaration order, and this one reads
  // scratch.path().
  const fs::path root = scratch.path();
};

// The frames rendered, from the one summary line; -1 when there is no such line.
int RenderedFrames(const std::string& output) {
  // regex_match needs the whole output to fit, so an extra line before or after the summary also
  // gives -1.
  static const std::regex summary(R"(^rendered (\d+) frames in \d+\.\d\d s \(\d+ frames/s\)\n$)");
  std::smatch match;
  return std::regex_match(output, match, summary) ? std::stoi(match[1]) : -1;
}

TEST_F(RenderOptionsTest, RunsStopAtTheLimitOrTheDemosEnd) {
  // Frame numbers start at 0: seven frames are 0 to 6, and every third of them is 0, 3 and 6. An
  // interval of 0 writes no pictures. 0.29 s gives 29 frames at 100 a second; in doubles 0.29 x
  // 100 falls just below 29, so cutting off the fraction would give 28. The quit case adds 60
  // frames and 51 of fading to 111.
  const struct {
    const char* name;
    std::vector<std::string> args;
    int frames;
    std::vector<std::string> written;  // in the out folder
    // Read only for the pictures in written, so cases without any leave both at 0.
    int width, height;
  } cases[] = {
      {"player options after --",
       {"--frames", "2", "--seed", "5", "--out", "f", "--", "-M", "-S", "-W", "800", "-H", "600"},
       2, {"frame-000000.png", "frame-000001.png"}, 800, 600},
      {"every third frame", {"--frames", "7", "--every", "3", "--out", "f", "--", "-m"},
       7, {"frame-000000.png", "frame-000003.png", "frame-000006.png"}, 640, 480},
      {"seconds times the frame rate, rounded", {"--seconds", "0.29", "--every", "0", "--", "-M"},
       29, {}, 0, 0},
      {"no frames", {"--frames", "0", "--out", "f", "--", "-M"}, 0, {}, 0, 0},
      // Escape is the quit key by the player's own option: the poll after the 60th frame
      // starts the fade to black, 51 frames, and the demo ends long before the default 300.
      {"the demo ends by its quit key", {"--press", "60:ESCAPE", "--every", "0", "--", "-M", "-K", "27"},
       111, {}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share this folder; pictures from the case before would otherwise show up in the
    // next list.
    fs::remove_all(root / "f");
    const Outcome outcome = Render(c.args);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(RenderedFrames(outcome.output), c.frames) << outcome.output;
    EXPECT_EQ(FilesIn(root / "f"), c.written);
    for (const std::string& name : c.written) {
      Surface frame;
      ASSERT_TRUE(ReadPngFile((root / "f" / name).string(), frame)) << name;
      EXPECT_EQ(frame.width, c.width);
      EXPECT_EQ(frame.height, c.height);
    }
  }
}

TEST_F(RenderOptionsTest, DefaultFolderAndAScreenshotWhereThePlayerPutsIt) {
  // Neither --out nor --every is given, so this also fixes the defaults: the folder "frames", and
  // a picture for each frame.
  const Outcome outcome = Render({"--frames", "3", "--press", "1:backspace", "--", "-M"});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
  EXPECT_EQ(FilesIn(root / "frames"),
            (std::vector<std::string>{"frame-000000.png", "frame-000001.png", "frame-000002.png"}));
  const std::vector<std::string> shots = FilesIn(root / "home");
  // Has to be fatal, since shots[0] is read next.
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(std::regex_match(shots[0], std::regex(R"(VELQ_Shot\d{12}\.BMP)"))) << shots[0];
  const std::vector<uint8_t> bytes = test::ReadFileBytes((root / "home" / shots[0]).string());
  Surface shot;
  ASSERT_TRUE(DecodeBmp(bytes.data(), bytes.size(), shot));
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.height, 480);
}

TEST_F(RenderOptionsTest, KeyNamesAndNumbers) {
  // Accepted all in one run: each run loads the whole demo.
  std::vector<std::string> accepted{"--frames", "0", "--every", "0"};
  // With a limit of 0 frames this checks the reading of the names only. Case does not matter, a
  // single letter will do, and a number is taken up to 255.
  for (const char* key : {"F1", "f10", "BACKSPACE", "Escape", "LBUTTON", "27", "255", "a"})
    accepted.insert(accepted.end(), {"--press", std::string("0:") + key});
  const Outcome all = Render(accepted);
  EXPECT_EQ(all.exitCode, 0) << all.errors;
  EXPECT_TRUE(all.errors.empty()) << all.errors;
  // 0 and 256 lie just outside the accepted numbers; the empty name leaves the argument as "0:".
  for (const char* key : {"F13", "0", "256", "", "-8"}) {
    SCOPED_TRACE(key);
    const Outcome refused = Render({"--frames", "0", "--press", std::string("0:") + key});
    EXPECT_EQ(refused.exitCode, 2);
    // The message must quote the argument whole, as in '0:F13', and not just the key part.
    EXPECT_NE(refused.errors.find(std::string("--press: '0:") + key + "'"), std::string::npos)
        << refused.errors;
  }
}

TEST_F(RenderOptionsTest, RefusedRunsSayWhyOnceAndExitTwo) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    bool withPlayer;
    std::string message;
  } cases[] = {
      {"missing player file", {(root / "absent").string()}, false, (root / "absent").string()},
      {"no player file", {"--frames", "1"}, false, "no player file given"},
      {"desktop without height", {"--desktop", "640"}, true, "--desktop: '640'"},
      {"desktop of zero width", {"--desktop", "0x600"}, true, "--desktop: '0x600'"},
      {"negative frame", {"--press", "-1:F1"}, true, "--press: '-1:F1'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = Render(c.args, c.withPlayer);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.errors.find(c.message), std::string::npos) << outcome.errors;
    EXPECT_EQ(test::LinesStartingWith(outcome.errors, "brontavel-render: "), 1) << outcome.errors;
    EXPECT_TRUE(outcome.output.empty());
    // "frames" is the default output folder, so a refused run must stop before creating it.
    EXPECT_FALSE(fs::exists(root / "frames"));
  }
}

TEST_F(RenderOptionsTest, HelpAndVersion) {
  const Outcome help = Render({"--help"}, false), version = Render({"--version"}, false);
  EXPECT_EQ(help.exitCode, 0);
  // rfind from position 0 can match only at the very start, which makes this a prefix test.
  EXPECT_EQ(help.output.rfind("usage: brontavel-render PLAYER", 0), 0u) << help.output;
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(std::regex_match(version.output, std::regex(R"(brontavel-render \d+\.\d+\.\d+\n)")))
      << version.output;
}

}  // namespace
}  // namespace brontavel
