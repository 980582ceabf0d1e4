// The screenshot key in a headless run: a BMP of the drawing surface lands beside the
// pictures folder, the loop stands still for a second, and the object number is handed back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "loop/engine.h"
#include "core/slot_fields.h"
#include "platform/picture.h"
#include "support/headless_run.h"
#include "support/scratch.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;

constexpr size_t kFadeEnabled = 72;
constexpr int kBackspace = 8;

std::vector<fs::path> Screenshots(const fs::path& folder) {
  static const std::regex name(R"(VELQ_Shot\d{12}\.BMP)");
  std::vector<fs::path> shots;
  if (!fs::is_directory(folder)) return shots;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (std::regex_match(entry.path().filename().string(), name)) shots.push_back(entry.path());
  }
  return shots;
}

class ScreenshotKey : public ::testing::Test {
 protected:
  test::TemporaryFolder scratch{"screenshot"};
  const fs::path root = scratch.path();
  test::ScopedEnvironment home{"HOME"};
  test::ScopedEnvironment config{"XDG_CONFIG_HOME", (root / "no-config").string()};
};

TEST_F(ScreenshotKey, BackspaceSavesTheSurfaceBesideThePicturesFolder) {
  const struct {
    const char* name;
    bool overlay;
    bool homeExists;
    int shotNumber;  // the number the screenshot takes, and the next one handed out after it
  } cases[] = {
      {"first object of the run", false, true, kFirstObjectNumber},
      {"after the fade overlay", true, true, kFirstObjectNumber + 1},
      {"home folder missing: nothing saved", false, false, kFirstObjectNumber},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path home = root / c.name;
    if (c.homeExists) fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);

    test::SlotImage image = test::MinimalDemo();
    image.setInt32(SlotId::SCR, SCRFields::screenWidth.offset, 320)
        .setInt32(SlotId::SCR, SCRFields::screenHeight.offset, 200)
        .setInt32(SlotId::SCR, SCRFields::nativeSurface.offset, 1)
        .setColour(SlotId::SCR, SCRFields::clearColour.offset, 40, 80, 120)
        .setInt32(SlotId::DAT, kFadeEnabled, c.overlay ? 1 : 0);
    test::HeadlessRun run;
    run.frames = 80;
    run.settings.keys = {{60, kBackspace, 1}};  // seen by the poll after the 60th frame (59)
    std::vector<uint32_t> times;
    int nextNumber = 0;
    bool shotSpriteLeft = true;
    Surface shownFrame;
    run.onFrame = [&](const Surface& frame, int number, Engine& engine) {
      if (number == 0) engine.screenshotFallbacks.clear();
      times.push_back(PlatformMilliseconds(engine));
      if (number == 59) shownFrame = frame;
      if (number == 60) {
        shotSpriteLeft = engine.renderer->isSprite(c.shotNumber);
        nextNumber = NextFreeObjectNumber(engine);
      }
    };
    test::RunHeadless(image, run);

    EXPECT_EQ(times[60] - times[59], 1010u);  // 10 ms frame + 2 x 500 ms of standing still
    EXPECT_FALSE(shotSpriteLeft);
    EXPECT_EQ(nextNumber, c.shotNumber);
    const std::vector<fs::path> shots = Screenshots(home);
    if (!c.homeExists) {
      EXPECT_TRUE(shots.empty());
      continue;
    }
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_FALSE(fs::exists(home / "Pictures"));
    const std::vector<uint8_t> bytes = test::ReadFileBytes(shots[0].string());
    Surface saved;
    ASSERT_TRUE(DecodeBmp(bytes.data(), bytes.size(), saved));
    EXPECT_EQ(saved.width, 320);
    EXPECT_EQ(saved.height, 200);
    EXPECT_TRUE(saved.pixels == shownFrame.pixels);
  }
}

// The pictures folder named in the user-dirs file decides; the shot goes to its parent.
TEST_F(ScreenshotKey, UserDirsPicturesFolderPlacesTheShotInItsParent) {
  const fs::path home = root / "home", config = root / "config", pictures = root / "shared" / "Bilder";
  fs::create_directories(home);
  fs::create_directories(config);
  fs::create_directories(pictures);
  std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures.string() << "\"\n";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  test::SlotImage image = test::MinimalDemo();
  test::HeadlessRun run;
  run.frames = 3;
  run.settings.keys = {{1, kBackspace, 1}};
  test::RunHeadless(image, run);
  EXPECT_EQ(Screenshots(root / "shared").size(), 1u);
  EXPECT_TRUE(Screenshots(home).empty());
  EXPECT_TRUE(Screenshots(pictures).empty());
}

// Where the folder above the pictures folder takes nothing (HOME unset, or naming a folder that
// is not there), the shot goes to the account's home, then to the player's folder, and one
// line says where it went or that it went nowhere.
TEST_F(ScreenshotKey, FallsBackToTheAccountHomeThenTheProgramFolderAndSaysWhere) {
  const fs::path home = root / "home", account = root / "account", program = root / "program";
  const struct {
    const char* name;
    bool homeSet, homeExists, accountExists, programExists;
    const fs::path* savedIn;  // null: nowhere
  } cases[] = {
      {"home writable", true, true, true, true, &home},
      {"home unset", false, false, true, true, &account},
      {"home not there", true, false, true, true, &account},
      {"only the program folder", false, false, false, true, &program},
      {"no folder takes it", true, false, false, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::path* folder : {&home, &account, &program}) fs::remove_all(*folder);
    if (c.homeExists) fs::create_directories(home);
    if (c.accountExists) fs::create_directories(account);
    if (c.programExists) fs::create_directories(program);
    if (c.homeSet)
      setenv("HOME", home.c_str(), 1);
    else
      unsetenv("HOME");
    test::SlotImage image = test::MinimalDemo();
    test::HeadlessRun run;
    run.frames = 3;
    run.settings.keys = {{1, kBackspace, 1}};
    run.onFrame = [&](const Surface&, int number, Engine& engine) {
      if (number == 0)
        engine.screenshotFallbacks = {account.string() + "/", program.string() + "/"};
    };
    const test::HeadlessResult result = test::RunHeadless(image, run);
    ASSERT_EQ(result.toldLines.size(), 1u);
    const std::string& line = result.toldLines[0];
    for (const fs::path* folder : {&home, &account, &program})
      EXPECT_EQ(Screenshots(*folder).size(), folder == c.savedIn ? 1u : 0u) << *folder;
    if (c.savedIn) {
      ASSERT_EQ(Screenshots(*c.savedIn).size(), 1u);
      EXPECT_EQ(line, "screenshot saved as " + Screenshots(*c.savedIn)[0].string());
    } else {
      EXPECT_EQ(line, "no screenshot saved: none of " + home.string() + "/, " + account.string() +
                          "/, " + program.string() + "/ can be written");
    }
  }
}

}  // namespace
}  // namespace brontavel
