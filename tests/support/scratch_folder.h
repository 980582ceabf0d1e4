// A fresh folder for one test, removed with everything in it when the test ends; optionally
// the user's temporary folder ($TMPDIR) for that time.
#pragma once

#include <string>

namespace brontavel::test {

class ScratchFolder {
 public:
  explicit ScratchFolder(bool asTemporaryFolder = false);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  bool setsTemporaryFolder_;
  bool hadTemporaryFolder_ = false;
  std::string savedTemporaryFolder_;
};

}  // namespace brontavel::test
