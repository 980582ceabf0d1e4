// The first-demo tutorial as a newcomer follows it: each step's TOML stands on the page as it
// stands in its file, packs without a warning from the assets the page says to copy, and
// renders the frame its picture shows; the first step's music is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "support/programs.h"
#include "support/run_program.h"
#include "support/scratch.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;

const std::string kTutorialFolder = BRONTAVEL_SOURCE_DIR "/docs/";

std::string fileText(const std::string& path) {
  const std::vector<uint8_t> bytes = test::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

Surface decoded(const std::string& path) {
  const std::vector<uint8_t> bytes = test::ReadFileBytes(path);
  Surface picture;
  EXPECT_TRUE(DecodePicture(bytes.data(), bytes.size(), picture)) << path;
  return picture;
}

TEST(FirstDemo, EveryStepRendersWhatItsPictureShows) {
  const std::string page = fileText(kTutorialFolder + "first-demo.md");
  test::TemporaryFolder folder("first-demo");
  // What the page copies from the default demo's folder, and nothing else.
  for (const char* asset : {"font16.png", "music.mod", "player.dll", "plane.png"}) {
    ASSERT_NE(page.find(std::string("$D/") + asset), std::string::npos) << asset;
    fs::copy_file(std::string(test::kDemoFolder) + asset, folder.path() / asset);
  }
  for (int step = 1; step <= 4; ++step) {
    const std::string name = "step" + std::to_string(step);
    SCOPED_TRACE(name);
    const std::string toml = fileText(kTutorialFolder + "first-demo/" + name + ".toml");
    EXPECT_NE(page.find("```toml\n" + toml + "```\n"), std::string::npos)
        << "the page does not show first-demo/" << name << ".toml as it stands";
    EXPECT_NE(page.find("](first-demo/" + name + ".png)"), std::string::npos);

    fs::copy_file(kTutorialFolder + "first-demo/" + name + ".toml", folder.path() / "demo.toml",
                  fs::copy_options::overwrite_existing);
    const std::string player = folder.file(name);
    const test::ProgramResult packed = test::RunProgram(
        test::kPackProgram, {folder.file("demo.toml"), "-o", player, "--player",
                             test::kBlankPlayer, "--strict"});
    ASSERT_EQ(packed.exitCode, 0) << packed.errors;

    const std::string frames = folder.file(name + "-frames");
    const std::string wav = folder.file(name + ".wav");
    const test::ProgramResult rendered = test::RunProgram(
        test::kRenderProgram, {player, "--frames", "251", "--every", "250", "--seed", "1",
                               "--out", frames, "--wav", wav});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.errors;
    const Surface frame = decoded(frames + "/frame-000250.png");
    const Surface picture = decoded(kTutorialFolder + "first-demo/" + name + ".png");
    EXPECT_EQ(frame.width, picture.width);
    EXPECT_EQ(frame.height, picture.height);
    EXPECT_TRUE(frame.pixels == picture.pixels)
        << "frame 250 differs from docs/first-demo/" << name << ".png";

    // The samples after the 44-byte header: the music plays, it is no silence.
    const std::vector<uint8_t> sound = test::ReadFileBytes(wav);
    ASSERT_GT(sound.size(), 44u + 44100u);
    EXPECT_TRUE(std::any_of(sound.begin() + 44, sound.end(), [](uint8_t b) { return b != 0; }));
  }
}

}  // namespace
}  // namespace brontavel
