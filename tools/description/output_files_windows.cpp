// The outputs on Windows, for the renderer: the same places and the same write-then-rename
// as on Linux, through the wide calls. Windows has no FIFOs or symlinks a user makes in the
// way of an output; a device (NUL, CON) is written straight through like a character device.
#include "output_files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <csignal>

#include "platform/wide_text.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;

// Written on the thread the system starts for a console event and read by the writing code; 0
// until a stop comes, then a signal number.
volatile LONG stopSignal = 0;

BOOL WINAPI onConsoleEvent(DWORD event) {
  InterlockedExchange(&stopSignal, event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM);
  // A closing console ends the process when this returns: the render's own end, which
  // removes what is unfinished, ends it first.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(INFINITE);
  // TRUE marks the event as handled, so the default handler does not end the process and the
  // writing code can find the flag at its next step.
  return TRUE;
}

// Reads the calling thread's last error, so call it before anything that may replace that value,
// such as CloseHandle.
std::string systemError() {
  wchar_t text[256] = {};
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, text,
                 256, nullptr);
  std::string message = Utf8FromWide(text);
  // System messages end in a full stop and a line break, which would sit badly inside the
  // parentheses callers put them in.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return message;
}

fs::path pathOf(const std::string& text) { return fs::path(WideFromUtf8(text)); }
std::string textOf(const fs::path& path) { return Utf8FromWide(path.c_str()); }

std::string folderOf(const std::string& file) {
  const fs::path path = pathOf(file);
  return path.has_parent_path() ? textOf(path.parent_path()) : std::string(".");
}

// The path with every link followed, as the system names it; the input when it has none.
std::string finalPath(HANDLE file, const std::string& path) {
  wchar_t buffer[32768];
  const DWORD length = GetFinalPathNameByHandleW(file, buffer, 32768, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= 32768) return path;
  std::wstring name(buffer, length);
  if (name.rfind(L"\\\\?\\", 0) == 0 && name.rfind(L"\\\\?\\UNC\\", 0) != 0) name.erase(0, 4);
  std::replace(name.begin(), name.end(), L'\\', L'/');
  return Utf8FromWide(name.c_str());
}

}  // namespace

bool SyncFilesIn(const std::string&) { return true; }

bool FindOutputPlace(const std::string& path, OutputPlace& place, std::string& error) {
  place = OutputPlace{};
  place.path = place.file = path;
  if (path == "-") {
    place.exists = place.stream = true;
    return true;
  }
  // Asks for attributes only and shares everything, so a file that others have open can still be
  // examined; backup semantics is what lets CreateFileW open a folder.
  const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD reason = GetLastError();
    // Nothing there is a valid answer: exists stays false and file stays the path as given. A
    // missing parent folder passes here too and fails in open, when the temporary file is created.
    if (reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND) return true;
    error = path + ": cannot be looked up (" + systemError() + ")";
    return false;
  }
  place.exists = true;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    place.stream = true;
    CloseHandle(file);
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(file, &info)) {
    place.folder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    place.device = info.dwVolumeSerialNumber;
    // The file index comes in two 32-bit halves: high 1 and low 2 give 0x100000002.
    place.inode = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  }
  // The rename in commit works on this resolved name, so it replaces the file a link leads to and
  // not the link.
  place.file = finalPath(file, path);
  CloseHandle(file);
  return true;
}

OutputFile::~OutputFile() { abandon(); }

bool OutputFile::open(const OutputPlace& place, mode_t, std::string& error) {
  abandon();
  path_ = place.path;
  file_ = place.file;
  stream_ = place.stream;
  if (place.path == "-") {
    // Bytes, not text: the C runtime would turn every 0x0A of a WAV into 0x0D 0x0A.
    _setmode(1, _O_BINARY);
    descriptor_ = 1;
    return true;
  }
  if (stream_) {
    descriptor_ = _wopen(WideFromUtf8(file_).c_str(), _O_WRONLY | _O_BINARY);
    if (descriptor_ >= 0) return true;
    error = path_ + ": cannot be opened for writing";
    return false;
  }
  // A hidden name beside the file, new for every output of this process.
  static volatile LONG counter = 0;
  // The temporary file goes into the target's own folder, which keeps the final rename on one
  // volume. For out.wav in process 1234 the first name is .out.wav.1234-1.
  std::string stem = ".";  // appended, not concatenated: GCC 12 warns wrongly on + here
  stem += textOf(pathOf(file_).filename());
  stem += "." + std::to_string(GetCurrentProcessId()) + "-";
  for (int attempt = 0; attempt < 100 && descriptor_ < 0; ++attempt) {
    const std::string candidate =
        textOf(pathOf(folderOf(file_)) / pathOf(stem + std::to_string(InterlockedIncrement(&counter))));
    // CREATE_NEW fails when the name is taken, so a leftover of an earlier process with the same
    // id is passed over, not overwritten. Any other failure ends the attempts.
    const HANDLE file = CreateFileW(WideFromUtf8(candidate).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      break;
    }
    // On success the descriptor owns the handle and _close ends both; only a failed conversion
    // leaves the handle to be closed here.
    descriptor_ = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (descriptor_ < 0) CloseHandle(file);
    else temporary_ = candidate;
  }
  if (descriptor_ < 0) {
    error = path_ + ": cannot create a file in " + folderOf(file_) + " (" + systemError() + ")";
    return false;
  }
  return true;
}

bool OutputFile::write(const void* data, size_t size, std::string& error) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Steps of at most 1 MiB let a stop be noticed between calls and keep the count within what
  // _write accepts: 2.5 MiB goes out as 1, 1 and 0.5.
  constexpr size_t kStep = 1 << 20;
  for (size_t written = 0; written < size;) {
    if (stopSignal != 0) {
      error = "stopped by a signal";
      return false;
    }
    const int n = _write(descriptor_, bytes + written, static_cast<unsigned>(std::min(kStep, size - written)));
    if (n <= 0) {
      error = path_ + ": write failed";
      return false;
    }
    written += static_cast<size_t>(n);
  }
  return true;
}

bool OutputFile::writeAt(uint64_t offset, const void* data, size_t size, std::string& error) {
  // As pwrite: the position for the next write stays where it was.
  const int64_t position = _lseeki64(descriptor_, 0, SEEK_CUR);
  const bool written = position >= 0 && _lseeki64(descriptor_, static_cast<int64_t>(offset), SEEK_SET) >= 0 &&
                       _write(descriptor_, data, static_cast<unsigned>(size)) == static_cast<int>(size);
  // Put back after a failed write as well, so a following write continues where the last one
  // ended.
  if (position >= 0) _lseeki64(descriptor_, position, SEEK_SET);
  if (written) return true;
  error = path_ + ": write failed";
  return false;
}

bool OutputFile::commit(std::string& error) {
  // The member is cleared before closing, so that abandon on the failure path cannot close the
  // descriptor twice. Closing comes before the rename because the file was opened without sharing.
  // A stream has no temporary file, so closing it is the whole commit.
  const int descriptor = descriptor_;
  descriptor_ = -1;
  const bool closed = descriptor == 1 || _close(descriptor) == 0;
  if (closed && (temporary_.empty() || MoveFileExW(WideFromUtf8(temporary_).c_str(), WideFromUtf8(file_).c_str(),
                                                   MOVEFILE_REPLACE_EXISTING))) {
    // The rename carries the hidden attribute along to the finished file; this clears it.
    if (!temporary_.empty()) SetFileAttributesW(WideFromUtf8(file_).c_str(), FILE_ATTRIBUTE_NORMAL);
    temporary_.clear();
    return true;
  }
  error = path_ + ": write failed (" + systemError() + ")";
  abandon();
  return false;
}

// Leaves nothing for a second call to do, so open, commit and the destructor can all use it. The
// file is closed before it is deleted, since its handle shares no delete access.
void OutputFile::abandon() {
  if (descriptor_ >= 0 && descriptor_ != 1) _close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) DeleteFileW(WideFromUtf8(temporary_).c_str());
  temporary_.clear();
}

bool WriteOutputFile(const std::string& path, const void* data, size_t size, mode_t mode, std::string& error) {
  OutputPlace place;
  if (!FindOutputPlace(path, place, error)) return false;
  if (place.folder) {
    error = path + ": is a folder; name a file";
    return false;
  }
  OutputFile file;
  // Each step runs only if the one before succeeded; after a failure, the destructor of file
  // removes the temporary output.
  return file.open(place, mode, error) && file.write(data, size, error) && file.commit(error);
}

}  // namespace brontavel

namespace brontavel::pack {

void CatchStopSignals() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

int StopSignal() { return stopSignal; }

void ThrowIfStopped() {
  if (stopSignal != 0) throw Stopped();
}

// 128 plus the signal number is the shells' convention: SIGINT, 2, ends as 130. ExitProcess does
// not unwind the stack, so the temporary output must be gone before this call.
void EndBySignal(int signal) { ExitProcess(128 + static_cast<UINT>(signal)); }

}  // namespace brontavel::pack
