#include "output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "pack_error.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;

volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int signal) { stopSignal = signal; }

std::string systemError() { return std::strerror(errno); }

// Read once: asking changes the umask for a moment, which threads writing at the same time
// must not see.
mode_t withoutUmask(mode_t mode) {
  static const mode_t mask = [] {
    const mode_t current = umask(0);
    umask(current);
    return current;
  }();
  return mode & ~mask;
}

std::string folderOf(const std::string& file) {
  const fs::path path(file);
  return path.has_parent_path() ? path.parent_path().string() : std::string(".");
}

// ".name.XXXXXX" in folder, for mkstemp and mkdtemp.
std::string hiddenTemplate(const std::string& folder, const std::string& name) {
  std::string hidden = ".";  // appended, not concatenated: GCC 12 warns wrongly on + here
  hidden += name;
  hidden += ".XXXXXX";
  return (fs::path(folder) / hidden).string();
}

std::string hiddenTemplate(const std::string& file) {
  return hiddenTemplate(folderOf(file), fs::path(file).filename().string());
}

}  // namespace

const char* NodeKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISCHR(mode)) return "a device";
  if (S_ISLNK(mode)) return "a symlink";
  if (S_ISREG(mode)) return "a file";
  return "not a regular file";
}

bool SyncFilesIn(const std::string& folder) {
  // Syncing the folder alone would keep the names but not the contents.
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool synced = descriptor >= 0 && syncfs(descriptor) == 0;
  if (descriptor >= 0) close(descriptor);
  return synced;
}

bool FindOutputPlace(const std::string& path, OutputPlace& place, std::string& error) {
  place = OutputPlace{};
  place.path = place.file = path;
  struct stat status {};
  const auto take = [&] {
    place.exists = true;
    place.folder = S_ISDIR(status.st_mode);
    place.stream = S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode);
    place.device = status.st_dev;
    place.inode = status.st_ino;
  };
  if (path == "-") {
    if (fstat(STDOUT_FILENO, &status) == 0) take();
    place.exists = place.stream = true;
    place.folder = false;
    return true;
  }
  // Anything but a regular file is used where the path leads (/dev/stdout included, whose
  // link text is no path), and refused when it is no place for bytes.
  if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    if (S_ISSOCK(status.st_mode) || S_ISBLK(status.st_mode)) {
      error = path + ": is " + NodeKind(status.st_mode) + "; an output is a file, a folder, a "
              "character device or a FIFO";
      return false;
    }
    take();
    return true;
  }
  // A regular file or nothing: the links are followed to the name to replace or create. A
  // link's target is relative to the link's folder; the kernel gives up after 40 links.
  for (int links = 0;; ++links) {
    if (lstat(place.file.c_str(), &status) != 0) {
      if (errno == ENOENT) return true;
      error = path + ": cannot be looked up (" + systemError() + ")";
      return false;
    }
    if (!S_ISLNK(status.st_mode)) break;
    char target[PATH_MAX];
    const ssize_t length = readlink(place.file.c_str(), target, sizeof target);
    if (length < 0 || length == sizeof target || links == 40) {
      error = path + ": cannot be followed (" + (length < 0 ? systemError() : strerror(ELOOP)) + ")";
      return false;
    }
    const fs::path next(std::string(target, static_cast<size_t>(length)));
    place.file = next.is_absolute() ? next.string() : (fs::path(folderOf(place.file)) / next).string();
  }
  take();
  return true;
}

OutputFile::~OutputFile() { abandon(); }

bool OutputFile::open(const OutputPlace& place, mode_t mode, std::string& error) {
  abandon();
  path_ = place.path;
  file_ = place.file;
  stream_ = place.stream;
  if (place.path == "-") {
    descriptor_ = STDOUT_FILENO;
    return true;
  }
  if (stream_) {
    // A FIFO opens once a reader has; a stop signal ends the wait (no SA_RESTART).
    do descriptor_ = ::open(file_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    while (descriptor_ < 0 && errno == EINTR && stopSignal == 0);
    if (descriptor_ >= 0) return true;
    error = stopSignal != 0 ? "stopped by a signal"
                            : path_ + ": cannot be opened for writing (" + systemError() + ")";
    return false;
  }
  std::string temporary = hiddenTemplate(file_);
  descriptor_ = mkstemp(temporary.data());
  if (descriptor_ < 0) {
    error = path_ + ": cannot create a file in " + folderOf(file_) + " (" + systemError() + ")";
    return false;
  }
  temporary_ = temporary;
  // mkstemp makes the file private; an output is the user's file like any other.
  if (fchmod(descriptor_, withoutUmask(mode)) != 0) {
    error = path_ + ": cannot be written (" + systemError() + ")";
    abandon();
    return false;
  }
  return true;
}

bool OutputFile::write(const void* data, size_t size, std::string& error) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // In steps, so that a stop signal during a long write is seen soon.
  constexpr size_t kStep = 1 << 20;
  for (size_t written = 0; written < size;) {
    if (stopSignal != 0) {
      error = "stopped by a signal";
      return false;
    }
    const ssize_t n = ::write(descriptor_, bytes + written, std::min(kStep, size - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = path_ + ": write failed (" + (n < 0 ? systemError() : "nothing written") + ")";
      return false;
    }
    written += static_cast<size_t>(n);
  }
  return true;
}

bool OutputFile::writeAt(uint64_t offset, const void* data, size_t size, std::string& error) {
  if (pwrite(descriptor_, data, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size))
    return true;
  error = path_ + ": write failed (" + systemError() + ")";
  return false;
}

bool OutputFile::commit(std::string& error) {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  const bool closed = descriptor == STDOUT_FILENO || close(descriptor) == 0;
  if (closed && (temporary_.empty() || std::rename(temporary_.c_str(), file_.c_str()) == 0)) {
    temporary_.clear();
    return true;
  }
  error = path_ + ": write failed (" + systemError() + ")";
  abandon();
  return false;
}

void OutputFile::abandon() {
  if (descriptor_ >= 0 && descriptor_ != STDOUT_FILENO) close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

bool WriteOutputFile(const std::string& path, const void* data, size_t size, mode_t mode,
                     std::string& error) {
  OutputPlace place;
  if (!FindOutputPlace(path, place, error)) return false;
  if (place.folder) {
    error = path + ": is a folder; name a file";
    return false;
  }
  OutputFile file;
  return file.open(place, mode, error) && file.write(data, size, error) && file.commit(error);
}

}  // namespace brontavel

namespace brontavel::pack {

namespace fs = std::filesystem;

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting call returns and the flag is seen
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

int StopSignal() { return stopSignal; }

void ThrowIfStopped() {
  if (stopSignal != 0) throw Stopped();
}

void EndBySignal(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  _exit(128 + signal);
}

void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         bool executable) {
  ThrowIfStopped();
  std::string error;
  if (WriteOutputFile(path, bytes.data(), bytes.size(), executable ? 0777 : 0666, error)) return;
  ThrowIfStopped();
  throw PackError(error);
}

StagingFolder::StagingFolder(const fs::path& target) {
  OutputPlace place;
  std::string error;
  if (!FindOutputPlace(target.string(), place, error)) throw PackError(error);
  if (place.exists && !place.folder) {
    throw PackError(target.string() + ": is " + (place.stream ? "a device or FIFO" : "a file") +
                    ", not a folder; name a folder");
  }
  target_ = place.file;
  // Inside an existing folder the files are on its file system whatever is mounted where,
  // and the folder itself (its owner, mode, a mount on it) is never replaced.
  inside_ = place.exists;
  std::string name = inside_ ? hiddenTemplate(target_.string(), "staging")
                             : hiddenTemplate(target_.lexically_normal().string());
  if (!mkdtemp(name.data())) {
    throw PackError(target.string() + ": cannot create a folder in " +
                    (inside_ ? target_.string() : folderOf(target_.string())) + " (" +
                    systemError() + ")");
  }
  path_ = name;
}

StagingFolder::~StagingFolder() {
  if (committed_) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void StagingFolder::commit(bool merge) {
  ThrowIfStopped();
  if (!inside_) {
    // mkdtemp made it private; the dump is the user's folder like any other.
    if (chmod(path_.c_str(), withoutUmask(0777)) != 0 ||
        std::rename(path_.c_str(), target_.c_str()) != 0) {
      throw PackError(target_.string() + ": cannot be put in place (" + systemError() + ")");
    }
    committed_ = true;
    return;
  }
  std::vector<fs::path> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(path_, error))
    names.push_back(entry.path().filename());
  if (error) throw PackError(path_.string() + ": cannot be read (" + error.message() + ")");
  for (const fs::path& name : names) {
    const fs::path destination = target_ / name;
    struct stat status {};
    if (lstat(destination.c_str(), &status) != 0) continue;
    if (!S_ISREG(status.st_mode)) {
      throw PackError(destination.string() + ": is " + NodeKind(status.st_mode) +
                      "; the dump would put a file there, so nothing was moved");
    }
    if (!merge) {
      throw PackError(destination.string() + ": exists; nothing was moved");
    }
  }
  for (const fs::path& name : names) {
    const fs::path destination = target_ / name;
    if (std::rename((path_ / name).c_str(), destination.c_str()) != 0) {
      throw PackError(destination.string() + ": cannot be put in place (" + systemError() + ")");
    }
  }
  rmdir(path_.c_str());
  committed_ = true;
}

}  // namespace brontavel::pack
