#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/paths.h"
#include "support/scratch.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;

// Points TMPDIR at a fresh folder for one test and restores it afterwards.
class TemporaryFolderTest : public ::testing::Test {
 protected:
  test::TemporaryFolder scratch_{"paths"};
  const std::string base_ = scratch_.path().string();
  test::ScopedEnvironment tmpdir_{"TMPDIR", base_};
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
  const test::TemporaryFolder folder("home");
  const std::string home = folder.path().string();
  const test::ScopedEnvironment homeVariable("HOME", home);
  const test::ScopedEnvironment config("XDG_CONFIG_HOME");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(PicturesFolder(), home + "/Pictures");
  fs::create_directory(home + "/.config");
  std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n"
                                                   << "XDG_PICTURES_DIR=\"$HOME/Bilder/\"\n";
  EXPECT_EQ(PicturesFolder(), home + "/Bilder");
}

}  // namespace
}  // namespace brontavel
