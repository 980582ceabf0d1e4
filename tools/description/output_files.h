// How the tools write: the editor's player, dump and saves, the renderer's frames, music and
// video all go through this one piece. A regular file is made under a temporary name in the
// folder it lands in and renamed into place only when complete, so a failed write, a full
// disk or a stop signal leaves the old state and no half-written file or folder behind.
// What is not ours to replace stays: a symlink is followed and the file it points to is
// replaced (the link stays), a character device or FIFO is written straight through, and a
// folder, socket or block device where a file should go is refused without being touched.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace brontavel {

// What an output path names, found before anything is opened.
struct OutputPlace {
  std::string path;     // as given, for messages
  std::string file;     // what is written: the path with its symlinks followed
  bool exists = false;  // file is there now
  bool folder = false;  // and is a folder
  bool stream = false;  // a character device, a FIFO or "-" (standard output)
  uint64_t device = 0;  // file's identity when it exists: the same device and inode is the
  uint64_t inode = 0;   // same file, whatever path, hard link or symlink reaches it (on
                        // Windows the volume's serial number and the file's index)
};

// Follows path's symlinks to what they end at. "-" is standard output. False with error
// naming the path for a socket or block device, a symlink loop or a lookup that fails.
bool FindOutputPlace(const std::string& path, OutputPlace& place, std::string& error);

// Makes the data and names of the files written into folder durable (on Linux one sync of
// its file system; Windows writes them through its own cache and offers no such sync to a
// user). False when the sync fails.
bool SyncFilesIn(const std::string& folder);

// "a folder", "a FIFO", "a device", ... for messages about a node of this mode.
const char* NodeKind(mode_t mode);

// One output file being written.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // abandons an unfinished output
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens place (not a folder): a stream straight through, anything else as a temporary file
  // in the folder of place.file with mode less the umask. False with error naming the path
  // and the system's reason.
  bool open(const OutputPlace& place, mode_t mode, std::string& error);
  bool stream() const { return stream_; }
  int descriptor() const { return descriptor_; }
  // The temporary file, for a library that opens it by name; empty for a stream.
  const std::string& temporaryPath() const { return temporary_; }

  // Writes all bytes in order; false with error on a failure or a stop signal.
  bool write(const void* data, size_t size, std::string& error);
  // Writes at an offset of the temporary file (not for a stream).
  bool writeAt(uint64_t offset, const void* data, size_t size, std::string& error);
  // Closes the output and renames the temporary file onto the place. False with error.
  bool commit(std::string& error);
  // Closes the output and removes the temporary file.
  void abandon();

 private:
  std::string path_, file_, temporary_;
  int descriptor_ = -1;
  bool stream_ = false;
};

// The whole output in one go: path resolved, refused when it is a folder, written and put in
// place. False with error naming the path and the reason (or the stop signal).
bool WriteOutputFile(const std::string& path, const void* data, size_t size, mode_t mode,
                     std::string& error);

}  // namespace brontavel

namespace brontavel::pack {

// SIGINT, SIGTERM and SIGHUP only raise a flag: the writing code sees it at its next step,
// removes its temporary output and ends (EndBySignal). A second signal while that cleanup
// runs raises the flag again and cuts nothing short. SIGPIPE is ignored: a stream whose
// reader went away fails its write with EPIPE and the run cleans up like for any failure.
void CatchStopSignals();
int StopSignal();  // 0 while none has come

struct Stopped : std::runtime_error {
  Stopped() : std::runtime_error("stopped by a signal") {}
};
void ThrowIfStopped();

// Ends the program as the signal would have, once the temporary output is gone.
[[noreturn]] void EndBySignal(int signal);

// Writes bytes to path as WriteOutputFile does; throws PackError naming the path and the
// system's reason, or Stopped. executable: mode 0777 less the umask, else 0666.
void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         bool executable);

// A hidden folder that receives a folder's files and is removed with all it holds unless
// committed. For a target folder that exists (a mount point's root too) it lies inside the
// target; for a missing one beside it. A symlink as target is followed. Throws PackError
// when the target is something else than a folder.
class StagingFolder {
 public:
  explicit StagingFolder(const std::filesystem::path& target);
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Puts the files in place: the whole folder renamed onto a missing target, or each file
  // moved into the existing one. Every name is checked against what the target holds before
  // the first file moves: anything there but a regular file, or with merge false anything at
  // all, is refused (PackError) and the target stays as it was.
  void commit(bool merge);

 private:
  std::filesystem::path target_, path_;
  bool inside_ = false;
  bool committed_ = false;
};

}  // namespace brontavel::pack
