#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/paths.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;

// Points TMPDIR at a fresh folder for one test and restores it afterwards.
class TemporaryFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    if (old) saved_ = old;
    char pattern[] = "/tmp/brontavel-paths-XXXXXX";
    base_ = mkdtemp(pattern);
    setenv("TMPDIR", base_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_.empty()) unsetenv("TMPDIR"); else setenv("TMPDIR", saved_.c_str(), 1);
    fs::remove_all(base_);
  }
  std::string base_, saved_;
};

TEST_F(TemporaryFolderTest, CreatesPrivateFolderAndNamesFilesInIt) {
  const std::string path = TemporaryFilePath("3.tmp");
  EXPECT_EQ(path, base_ + "/Brontavel/3.tmp");
  struct stat info;
  ASSERT_EQ(lstat((base_ + "/Brontavel").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  const int fd = CreateTemporaryFile(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(TemporaryFolderTest, RefusesSymlinkedFolderAndSymlinkedFile) {
  fs::create_directory(base_ + "/elsewhere");
  fs::create_directory_symlink(base_ + "/elsewhere", base_ + "/Brontavel");
  EXPECT_EQ(TemporaryFilePath("a.tmp"), "");
  EXPECT_EQ(CreateTemporaryFile(""), -1);

  fs::remove(base_ + "/Brontavel");
  const std::string path = TemporaryFilePath("b.tmp");
  ASSERT_FALSE(path.empty());
  fs::create_symlink(base_ + "/elsewhere/target", path);
  EXPECT_EQ(CreateTemporaryFile(path), -1);
  EXPECT_FALSE(fs::exists(base_ + "/elsewhere/target"));
}

TEST_F(TemporaryFolderTest, RefusesFolderOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the folder to another user";
  fs::create_directory(base_ + "/Brontavel");
  ASSERT_EQ(chown((base_ + "/Brontavel").c_str(), 65534, 65534), 0);
  EXPECT_EQ(TemporaryFilePath("c.tmp"), "");
}

TEST(Paths, ProgramFolderEndsWithSeparatorAndHoldsThisTest) {
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(fs::exists(folder + "test_core"));
}

TEST(Paths, PicturesFolderFromUserDirsElseHome) {
  char pattern[] = "/tmp/brontavel-home-XXXXXX";
  const std::string home = mkdtemp(pattern);
  const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string savedConfig = oldConfig ? oldConfig : "";
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(PicturesFolder(), home + "/Pictures");
  fs::create_directory(home + "/.config");
  std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n"
                                                   << "XDG_PICTURES_DIR=\"$HOME/Bilder/\"\n";
  EXPECT_EQ(PicturesFolder(), home + "/Bilder");
  setenv("HOME", oldHome.c_str(), 1);
  if (oldConfig) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  fs::remove_all(home);
}

}  // namespace
}  // namespace brontavel
