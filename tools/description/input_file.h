// Files the editor reads from a path: opened without blocking and taken only when they are
// regular files of a bounded size, so a FIFO, a device or a folder given by mistake (or a
// symlink to one) is refused at once instead of hanging the editor or packing nothing.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace brontavel::pack {

// Which file a path named when it was read: the same device and inode is the same file,
// whatever path or hard link reaches it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct InputFile {
  std::vector<uint8_t> bytes;
  FileIdentity identity;
};

// Throws PackError naming the path and what is wrong: missing, not a regular file, larger
// than limit bytes (what: "a demo description", "an asset", ...), unreadable.
InputFile ReadInputFile(const std::string& path, uint64_t limit, const char* what);

// The identity of what path names now, following symlinks; false when nothing is there.
bool IdentityOf(const std::string& path, FileIdentity& identity);

}  // namespace brontavel::pack
