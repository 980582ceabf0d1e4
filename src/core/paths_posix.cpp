/*
 * Finds folders from the environment, the password database and /proc, and makes the temporary
 * folder and files in a way that does not follow planted links. TemporaryFolder hands out a path
 * only after makePrivateDirectory has accepted the folder, and CreateTemporaryFile relies on the
 * path coming from there. PicturesFolder asks the user-dirs file first and falls back on the home
 * folder. Failures come back as an empty string, "./", -1 or false, without a message.
 */
#include "core/paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

extern char** environ;

namespace brontavel {
namespace {

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// A folder that others could write to may hold files planted there: it is made ours alone
// before it is used, or not used.
bool makePrivateDirectory(const std::string& path) {
  // Owner and mode are checked and changed through this one descriptor, so the folder cannot be
  // swapped between the steps. O_NOFOLLOW makes the open fail when the last name is a symlink.
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool usable = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
  // Only write access for group or others triggers the change: a folder of mode 0755 stays as it
  // is, one of 0775 becomes 0700.
  if (usable && (info.st_mode & (S_IWGRP | S_IWOTH))) usable = fchmod(fd, 0700) == 0;
  close(fd);
  return usable;
}

// The whole of a small text file, or empty when it is missing, not a regular file or large.
std::string smallTextFile(const std::string& path) {
  constexpr size_t kLargest = 1 << 20;
  size_t size = 0;
  const int fd = OpenRegularFile(path, size);
  if (fd < 0) return {};
  // A file above 1 MiB gets a string of length zero, so the loop below reads nothing and the
  // result is empty.
  std::string text(size <= kLargest ? size : 0, '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = read(fd, text.data() + got, text.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  // Drops the zero bytes left over when the file turned out shorter than its reported size.
  text.resize(got);
  return text;
}

// The value of XDG_PICTURES_DIR="..." in a user-dirs file, with $HOME expanded.
std::string picturesFromUserDirs(const std::string& home) {
  std::string config = environmentValue("XDG_CONFIG_HOME");
  if (config.empty()) config = home + "/.config";
  std::istringstream file(smallTextFile(config + "/user-dirs.dirs"));
  const std::string key = "XDG_PICTURES_DIR=";
  for (std::string line; std::getline(file, line);) {
    // The key must start the line, which passes over commented lines, and the first match wins.
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // With home /home/u, "$HOME/Bilder" becomes /home/u/Bilder. Other variables are left as
    // written.
    if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
    return value;
  }
  return {};
}

}  // namespace

std::string ProgramFolder() {
  std::vector<char> buffer(4096);
  // readlink does not end its text with a zero, so the path is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return "./";
  std::string path(buffer.data(), static_cast<size_t>(length));
  if (!path.empty() && path.front() == '"') path.erase(0, 1);
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string TemporaryFolder() {
  std::string base = environmentValue("TMPDIR");
  if (base.empty()) base = environmentValue("XDG_RUNTIME_DIR");
  if (base.empty()) base = "/tmp";
  if (base.back() != '/') base += '/';
  const std::string folder = base + "Brontavel";
  mkdir(folder.c_str(), 0700);  // an existing folder is checked below either way
  if (!makePrivateDirectory(folder)) return {};
  return folder + "/";
}

int CreateTemporaryFile(const std::string& path) {
  if (path.empty()) return -1;
  unlink(path.c_str());
  // O_EXCL makes the open fail if something appears under the name again after the unlink.
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

std::string PicturesFolder() {
  const std::string home = environmentValue("HOME");
  std::string folder = picturesFromUserDirs(home);
  // Without a home there is no pictures folder: not "/Pictures" at the root.
  if (folder.empty() && !home.empty()) folder = home + "/Pictures";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string AccountHomeFolder() {
  // getpwuid_r puts the strings of entry into buffer, so the folder is copied out before buffer
  // goes. A user without an entry gives result 0 with found still null, hence both tests.
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir || found->pw_dir[0] != '/')
    return "";
  std::string folder = found->pw_dir;
  if (folder.back() != '/') folder += '/';
  return folder;
}

bool OpenWithDesktop(const std::string& target, const std::string& workingDirectory) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Changes the directory in the child alone; this process stays where it is.
  posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
  std::string program = "xdg-open";
  // The target is a single argument, so spaces and shell characters in it reach xdg-open
  // unchanged. The list must end in a null pointer.
  std::vector<char*> arguments = {program.data(), const_cast<char*>(target.c_str()), nullptr};
  pid_t child;
  // posix_spawnp returns the error number itself, with 0 for success. Success says that the
  // program started, not that it opened the target.
  const int result = posix_spawnp(&child, "xdg-open", &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return result == 0;
}

}  // namespace brontavel
