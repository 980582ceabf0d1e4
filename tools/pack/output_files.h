// How the editor writes: every output is made under a temporary name beside its place and
// renamed into place only when complete, so a failed write, a full disk or a stop signal
// leaves the old state and no half-written file or folder behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace brontavel::pack {

// SIGINT, SIGTERM and SIGHUP only raise a flag: the writing code sees it at its next step,
// removes its temporary output and ends (EndBySignal).
void CatchStopSignals();
int StopSignal();  // 0 while none has come

struct Stopped : std::runtime_error {
  Stopped() : std::runtime_error("stopped by a signal") {}
};
void ThrowIfStopped();

// Ends the program as the signal would have, once the temporary output is gone.
[[noreturn]] void EndBySignal(int signal);

// Writes bytes to path through a temporary file in the same folder, renamed at the end.
// executable: mode 0777 less the umask, else 0666.
void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         bool executable);

// A hidden folder beside target that receives a folder's files; removed with all it holds
// unless committed.
class StagingFolder {
 public:
  explicit StagingFolder(const std::filesystem::path& target);
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Puts the files in place: the whole folder renamed onto a missing or empty target, or
  // with merge each file renamed into the existing target.
  void commit(bool merge);

 private:
  std::filesystem::path target_, path_;
  bool committed_ = false;
};

}  // namespace brontavel::pack
