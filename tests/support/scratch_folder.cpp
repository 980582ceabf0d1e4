/*
 * Makes a folder under /tmp and removes it again, pointing TMPDIR at it in between when asked.
 */
#include "support/scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace brontavel::test {

ScratchFolder::ScratchFolder(bool asTemporaryFolder) : setsTemporaryFolder_(asTemporaryFolder) {
  char pattern[] = "/tmp/brontavel-test-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a scratch folder");
  path_ = pattern;
  if (!setsTemporaryFolder_) return;
  if (const char* old = std::getenv("TMPDIR")) {
    // Tells an unset variable from one set to an empty text, so that the destructor knows whether
    // to restore or unset it.
    hadTemporaryFolder_ = true;
    savedTemporaryFolder_ = old;
  }
  setenv("TMPDIR", path_.c_str(), 1);
}

ScratchFolder::~ScratchFolder() {
  if (setsTemporaryFolder_) {
    if (hadTemporaryFolder_)
      setenv("TMPDIR", savedTemporaryFolder_.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace brontavel::test
