/*
 * Writes files and folders under hidden temporary names and renames them into place, and turns
 * stop signals into an exception at points where cleaning up is possible. The signal handler only
 * stores the signal number, which the write loop and ThrowIfStopped look at. The temporary name
 * lies in the target's own folder because rename cannot cross file systems.
 */
#include "output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "pack_error.h"

namespace brontavel::pack {
namespace {

namespace fs = std::filesystem;

// The type the language lets a signal handler write; volatile makes the loops read it afresh.
volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int signal) { stopSignal = signal; }

std::string systemError() { return std::strerror(errno); }

mode_t withoutUmask(mode_t mode) {
  // The umask can be read only by setting it, so it is put back at once. With umask 022, mode 0666
  // becomes 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return mode & ~mask;
}

fs::path folderOf(const fs::path& target) {
  return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// ".name.XXXXXX" beside target, for mkstemp and mkdtemp.
std::string hiddenTemplate(const fs::path& target) {
  std::string name = ".";  // appended, not concatenated: GCC 12 warns wrongly on + here
  name += target.filename().string();
  name += ".XXXXXX";
  return (folderOf(target) / name).string();
}

}  // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting call returns and the flag is seen
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int StopSignal() { return stopSignal; }

void ThrowIfStopped() {
  if (stopSignal != 0) throw Stopped();
}

void EndBySignal(int signal) {
  // With the default action restored, raise ends the process and the parent sees a death by
  // signal. The _exit is for a raise that returns, with the shell's number: 130 for SIGINT, which
  // is 2.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  _exit(128 + signal);
}

void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         bool executable) {
  ThrowIfStopped();
  const fs::path target(path);
  std::string temporary = hiddenTemplate(target);
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    throw PackError(path + ": cannot create a file in " + folderOf(target).string() + " (" +
                    systemError() + ")");
  }
  // mkstemp creates the file with mode 0600, which the finished output must not keep.
  bool ok = fchmod(fd, withoutUmask(executable ? 0777 : 0666)) == 0;
  // In steps, so that a stop signal during a long write is seen soon.
  constexpr size_t kStep = 1 << 20;
  for (size_t written = 0; ok && written < bytes.size() && stopSignal == 0;) {
    const ssize_t n =
        write(fd, bytes.data() + written, std::min(kStep, bytes.size() - written));
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) written += static_cast<size_t>(n);
  }
  // Kept now because close and unlink may change errno. When it stays empty, the failure was in
  // close or rename, and the error is read just before unlink.
  const std::string failure = ok ? std::string() : systemError();
  if (close(fd) != 0) ok = false;
  if (ok && stopSignal == 0 && std::rename(temporary.c_str(), path.c_str()) == 0) return;
  const std::string reason = failure.empty() ? systemError() : failure;
  unlink(temporary.c_str());
  // A stop also ends the loop early without an error, so it is reported ahead of a failed write.
  ThrowIfStopped();
  throw PackError(path + ": write failed (" + reason + ")");
}

StagingFolder::StagingFolder(const fs::path& target) : target_(target) {
  std::string name = hiddenTemplate(target);
  if (!mkdtemp(name.data())) {
    throw PackError(target.string() + ": cannot create a folder in " +
                    folderOf(target).string() + " (" + systemError() + ")");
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
  if (!merge) {
    // mkdtemp made it private; the dump is the user's folder like any other.
    if (chmod(path_.c_str(), withoutUmask(0777)) != 0 ||
        std::rename(path_.c_str(), target_.c_str()) != 0) {
      throw PackError(target_.string() + ": cannot be put in place (" + systemError() + ")");
    }
    committed_ = true;
    return;
  }
  // A merge leaves committed_ false on purpose: the destructor then removes the staging folder
  // once its entries have moved out.
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(path_, error)) {
    const fs::path destination = target_ / entry.path().filename();
    if (std::rename(entry.path().c_str(), destination.c_str()) != 0) {
      throw PackError(destination.string() + ": cannot be put in place (" + systemError() + ")");
    }
  }
  if (error) throw PackError(path_.string() + ": cannot be read (" + error.message() + ")");
}

}  // namespace brontavel::pack
