/*
 * Loads a whole regular file into memory, or looks up which file a path names; both give the same
 * device and inode pair, so callers can compare them. The reader opens first and questions the
 * descriptor afterwards, so its checks and its bytes concern one file even if the path is renamed
 * meanwhile.
 */
#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "output_files.h"
#include "pack_error.h"

namespace brontavel::pack {
namespace {

// Closes the descriptor on every way out.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

InputFile ReadInputFile(const std::string& path, uint64_t limit, const char* what) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) {
    if (errno == ENOENT) throw PackError(path + ": no such file");
    throw PackError(path + ": cannot be read (" + std::strerror(errno) + ")");
  }
  struct stat status {};
  if (fstat(file.fd, &status) != 0) {
    throw PackError(path + ": cannot be read (" + std::strerror(errno) + ")");
  }
  if (!S_ISREG(status.st_mode)) {
    throw PackError(path + ": is " + NodeKind(status.st_mode) + ", not a regular file");
  }
  const uint64_t size = static_cast<uint64_t>(status.st_size);
  // Checked before the buffer is sized, so an oversized file costs no memory; exactly limit bytes
  // still pass.
  if (size > limit) {
    throw PackError(path + ": " + std::to_string(size) + " bytes, more than " + what +
                    " may be (" + std::to_string(limit) + ")");
  }
  InputFile input;
  input.identity = {status.st_dev, status.st_ino};
  input.bytes.resize(static_cast<size_t>(size));
  // read may return less than asked, so done moves on by what arrived. A file that grows meanwhile
  // gives only its first size bytes; an empty one skips the loop.
  for (size_t done = 0; done < input.bytes.size();) {
    const ssize_t n = read(file.fd, input.bytes.data() + done, input.bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw PackError(path + ": read failed (" + std::strerror(errno) + ")");
    if (n == 0) throw PackError(path + ": shrank while being read");
    done += static_cast<size_t>(n);
  }
  return input;
}

bool IdentityOf(const std::string& path, FileIdentity& identity) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return false;
  identity = {status.st_dev, status.st_ino};
  return true;
}

}  // namespace brontavel::pack
