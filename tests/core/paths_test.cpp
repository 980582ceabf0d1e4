/*
 * Exercises the path functions against a real file system: the private temporary folder, the
 * creation of files in it, opening files for reading, and the program and pictures folders. The
 * fixture gives each of its tests its own TMPDIR, so the tests can plant links, FIFOs and odd
 * permissions there. Refusals show as an empty path or a descriptor of -1.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>

#include "core/paths.h"
#include "support/scratch.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;

// Points TMPDIR at a fresh folder for one test and restores it afterwards.
class TemporaryFolderTest : public ::testing::Test {
 protected:
  // The order of these members matters: base_ is built from scratch_ and tmpdir_ from base_. They
  // are destroyed in reverse, so TMPDIR is restored before the scratch folder object goes.
  test::TemporaryFolder scratch_{"paths"};
  const std::string base_ = scratch_.path().string();
  test::ScopedEnvironment tmpdir_{"TMPDIR", base_};
};

TEST_F(TemporaryFolderTest, CreatesPrivateFolderAndNamesFilesInIt) {
  const std::string path = TemporaryFilePath("3.tmp");
  EXPECT_EQ(path, base_ + "/Brontavel/3.tmp");
  struct stat info;
  // lstat does not follow links, so a symlink to a folder would fail the check below.
  ASSERT_EQ(lstat((base_ + "/Brontavel").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  const int fd = CreateTemporaryFile(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(TemporaryFolderTest, RefusesSymlinkedFolder) {
  fs::create_directory(base_ + "/elsewhere");
  fs::create_directory_symlink(base_ + "/elsewhere", base_ + "/Brontavel");
  EXPECT_EQ(TemporaryFilePath("a.tmp"), "");
  // An empty path is refused too, so the result of a refused TemporaryFilePath can be passed
  // straight on without creating anything.
  EXPECT_EQ(CreateTemporaryFile(""), -1);
}

// An own folder that others may write to is made private before use; one they may only read
// is left as it is.
TEST_F(TemporaryFolderTest, OwnFolderOpenToOthersIsMadePrivate) {
  // Each pair is the mode before and after. 0730 and 0702 test the write bits of group and others
  // separately.
  const std::pair<mode_t, mode_t> cases[] = {{0777, 0700}, {0730, 0700}, {0702, 0700}, {0755, 0755}};
  const std::string folder = base_ + "/Brontavel";
  for (const auto& [before, after] : cases) {
    SCOPED_TRACE(before);
    fs::create_directory(folder);
    // The mode is set explicitly because the umask can take bits away from a newly created folder.
    ASSERT_EQ(chmod(folder.c_str(), before), 0);
    EXPECT_EQ(TemporaryFolder(), folder + "/");
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, after);
    // Each row needs a folder of its own making; remove would throw if the call had left anything
    // inside.
    fs::remove(folder);
  }
}

struct PlantedCase {
  const char* name;
  // Receives the temporary file's path and the path of an unrelated file that links can point to.
  std::function<void(const std::string& path, const std::string& elsewhere)> plant;
  bool created;
};

// Whatever was left at a temporary file's path is replaced by a new private file, without
// blocking on a FIFO or writing through a symlink; only a folder in the way stops it.
TEST_F(TemporaryFolderTest, NewFilesReplaceWhatWasPlantedAtTheirPath) {
  const PlantedCase cases[] = {
      {"OldFile", [](const std::string& p, const std::string&) { std::ofstream(p) << "old track"; }, true},
      {"Fifo", [](const std::string& p, const std::string&) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); }, true},
      {"SymlinkToAFile", [](const std::string& p, const std::string& e) { fs::create_symlink(e, p); }, true},
      {"DanglingSymlink", [](const std::string& p, const std::string& e) { fs::create_symlink(e + ".new", p); },
       true},
      {"Folder", [](const std::string& p, const std::string&) { fs::create_directory(p); }, false},
  };
  const std::string elsewhere = base_ + "/elsewhere";
  for (const PlantedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each row, so damage done in one row cannot carry over; the text is the 18
    // bytes checked below.
    std::ofstream(elsewhere) << "not ours to change";
    // Asking for the path also creates the folder, which has to exist before anything can be
    // planted in it.
    const std::string path = TemporaryFilePath("0.tmp");
    ASSERT_FALSE(path.empty());
    c.plant(path, elsewhere);
    const int fd = CreateTemporaryFile(path);
    EXPECT_EQ(fd >= 0, c.created);
    if (fd >= 0) {
      EXPECT_EQ(write(fd, "new", 3), 3);
      close(fd);
      struct stat info;
      // With lstat a symlink still in place would show as a link and fail S_ISREG, where stat
      // would report its target.
      ASSERT_EQ(lstat(path.c_str(), &info), 0);
      EXPECT_TRUE(S_ISREG(info.st_mode));
      EXPECT_EQ(info.st_mode & 0777, 0600u);
      // Exactly the three new bytes: the nine of "old track" must be gone, neither kept nor
      // appended to.
      EXPECT_EQ(info.st_size, 3);
    }
    EXPECT_EQ(fs::file_size(elsewhere), 18u) << "a symlink's target is untouched";
    // Creating a file through the dangling link would have made this one.
    EXPECT_FALSE(fs::exists(elsewhere + ".new"));
    fs::remove_all(path);
  }
}

// Only regular files are read: a FIFO with no writer, a folder or a device is refused at once.
TEST_F(TemporaryFolderTest, OnlyRegularFilesAreOpenedForReading) {
  const std::string file = base_ + "/file", fifo = base_ + "/fifo", link = base_ + "/link";
  std::ofstream(file) << "12345";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Reading follows a symlink to a regular file, while creation replaces the link.
  fs::create_symlink(file, link);
  const struct {
    std::string path;
    int error;  // 0: opens
  } cases[] = {{file, 0}, {link, 0}, {fifo, EINVAL}, {base_, EINVAL}, {"/dev/zero", EINVAL},
               {base_ + "/absent", ENOENT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    size_t size = 0;
    // Cleared so that an error left by an earlier row cannot pass for this one's.
    errno = 0;
    const int fd = OpenRegularFile(c.path, size);
    EXPECT_EQ(fd >= 0, c.error == 0);
    if (fd >= 0) {
      EXPECT_EQ(size, 5u);
      char text[8] = {};
      // The buffer is larger than the file, so getting 5 bytes shows that the descriptor stands at
      // the start.
      EXPECT_EQ(read(fd, text, sizeof text), 5);
      close(fd);
    } else {
      EXPECT_EQ(errno, c.error);
    }
  }
}

TEST_F(TemporaryFolderTest, RefusesFolderOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the folder to another user";
  fs::create_directory(base_ + "/Brontavel");
  ASSERT_EQ(chown((base_ + "/Brontavel").c_str(), 65534, 65534), 0);
  // Root could write to this folder, yet it is refused, so ownership decides and not access.
  EXPECT_EQ(TemporaryFilePath("c.tmp"), "");
}

TEST(Paths, ProgramFolderEndsWithSeparatorAndHoldsThisTest) {
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  // Relies on the test executable being named test_core; renaming that target breaks this check.
  EXPECT_TRUE(fs::exists(folder + "test_core"));
}

TEST(Paths, PicturesFolderFromUserDirsElseHome) {
  const test::TemporaryFolder folder("home");
  const std::string home = folder.path().string();
  const test::ScopedEnvironment homeVariable("HOME", home);
  const test::ScopedEnvironment config("XDG_CONFIG_HOME");
  // With the variable unset, the configuration is looked up in .config under HOME, where the file
  // is written below.
  unsetenv("XDG_CONFIG_HOME");
  // No user-dirs.dirs exists yet, so this is the fallback.
  EXPECT_EQ(PicturesFolder(), home + "/Pictures");
  fs::create_directory(home + "/.config");
  std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n"
                                                   << "XDG_PICTURES_DIR=\"$HOME/Bilder/\"\n";
  // The desktop entry is passed over, $HOME is expanded and the trailing slash is dropped.
  EXPECT_EQ(PicturesFolder(), home + "/Bilder");
}

}  // namespace
}  // namespace brontavel
