/*
 * Handles player files as plain bytes: reading one whole, locating the slot block in it, and
 * writing a new one. The block is found by searching for the slot tags, so no knowledge of the
 * executable's format is needed. Failures are thrown as PackError with the path in front; only the
 * search for the default player reports none.
 */
#include "player_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/slots.h"
#include "pack_error.h"

namespace brontavel::pack {
namespace {

// How often the tag occurs in the file, and where it occurs first.
size_t countOccurrences(const std::vector<uint8_t>& file, const std::string& tag, size_t& first) {
  size_t count = 0;
  const uint8_t* begin = file.data();
  const uint8_t* end = begin + file.size();
  for (const uint8_t* at = begin; at < end;) {
    const void* found = memmem(at, static_cast<size_t>(end - at), tag.data(), tag.size());
    if (!found) break;
    const uint8_t* hit = static_cast<const uint8_t*>(found);
    if (count == 0) first = static_cast<size_t>(hit - begin);
    ++count;
    // Moves on by one byte, not by the tag's length, so overlapping hits count too: "AA" occurs
    // twice in "AAA". With no hit, first keeps the caller's value.
    at = hit + 1;
  }
  return count;
}

std::string systemError() { return std::strerror(errno); }

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PackError(path + ": cannot be read (" + systemError() + ")");
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) throw PackError(path + ": cannot be read (" + error.message() + ")");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // A file that shrank after its size was taken gives a short read and ends here; an empty file
  // gives an empty vector.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    throw PackError(path + ": read failed");
  }
  return bytes;
}

size_t FindSlotBlock(const std::vector<uint8_t>& file, const std::string& path) {
  size_t blockStart = 0;
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotId id = static_cast<SlotId>(i);
    const std::string tag = slotTag(id);
    size_t first = 0;
    const size_t count = countOccurrences(file, tag, first);
    const std::string name = tag.substr(0, kSlotTagSize - 1);
    if (count != 1) {
      throw PackError(path + ": not a player file: the slot tag " + name + " occurs " +
                      std::to_string(count) + " times (expected exactly once)");
    }
    // Slot 0 fixes the start and the other tags are measured from it: with the block at byte 4096,
    // a slot at offset 512 must have its tag at 4608.
    if (i == 0) blockStart = first;
    if (first != blockStart + slotOffset(id)) {
      throw PackError(path + ": not a player file: the slot tag " + name + " is at byte " +
                      std::to_string(first) + ", its slot starts at byte " +
                      std::to_string(blockStart + slotOffset(id)));
    }
  }
  return blockStart;
}

void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         bool executable) {
  const std::filesystem::path target(path);
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  // For "player" the pattern is ".player.XXXXXX"; mkstemp fills in the X's within the string
  // itself. Staying in the target's folder keeps the rename within one file system.
  std::string name = ".";
  name += target.filename().string();
  name += ".XXXXXX";
  std::string temporary = (folder / name).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) throw PackError(path + ": cannot create a file in " + folder.string() + " (" + systemError() + ")");
  // The umask can be read only by setting it, so the second call puts it back. With 022, 0777
  // becomes 0755 and 0666 becomes 0644; mkstemp alone would leave the file private to its owner.
  const mode_t mask = umask(0);
  umask(mask);
  const mode_t mode = (executable ? 0777 : 0666) & ~mask;
  bool ok = fchmod(fd, mode) == 0;
  // One write may take only part of the bytes, so the loop goes on from where it stopped.
  for (size_t written = 0; ok && written < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) written += static_cast<size_t>(n);
  }
  // Kept before close, which may change errno. It stays empty when the writing went well, and then
  // the reason comes from close or rename.
  const std::string failure = ok ? std::string() : systemError();
  if (close(fd) != 0) ok = false;
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    const std::string reason = failure.empty() ? systemError() : failure;
    unlink(temporary.c_str());
    throw PackError(path + ": write failed (" + reason + ")");
  }
}

std::string DefaultPlayerPath() {
  std::error_code error;
  // The link leads to the running executable itself, whatever the current folder; if it cannot be
  // read, the current folder is used.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = error ? std::filesystem::path(".") : self.parent_path();
  const std::filesystem::path blank = folder / "brontavel-blank";
  if (std::filesystem::exists(blank, error)) return blank.string();
  return (folder / "brontavel").string();
}

}  // namespace brontavel::pack
