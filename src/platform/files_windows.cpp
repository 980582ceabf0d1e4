/*
 * Turns UTF-8 paths into wide strings for the Win32 calls and hands results back in C runtime
 * terms: a FILE*, a descriptor or errno. Reading goes through OpenRegularFile, which checks the
 * opened handle rather than the path, while the attribute helpers serve the test that opens
 * nothing. Writing fills a neighbouring temporary file and renames it last.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/wide_text.h"

namespace brontavel {
namespace {

bool attributes(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& info) {
  return GetFileAttributesExW(WideFromUtf8(path).c_str(), GetFileExInfoStandard, &info) != 0;
}

bool isPlainFile(const WIN32_FILE_ATTRIBUTE_DATA& info) {
  return !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

}  // namespace

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return _wfopen(WideFromUtf8(path).c_str(), WideFromUtf8(mode).c_str());
}

int OpenRegularFile(const std::string& path, size_t& size) {
  const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    errno = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
    return -1;
  }
  // A pipe or a console is no file to read a demo's data from.
  LARGE_INTEGER length;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &length)) {
    CloseHandle(file);
    errno = EINVAL;
    return -1;
  }
  // The descriptor takes over the handle, so _close later releases both; only when this call fails
  // must the handle be closed here. Binary mode keeps CR LF pairs and Ctrl-Z bytes as they are.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    return -1;
  }
  size = static_cast<size_t>(length.QuadPart);
  return fd;
}

bool IsReadableFile(const std::string& path) {
  size_t size = 0;
  const int fd = OpenRegularFile(path, size);
  if (fd < 0) return false;
  _close(fd);
  return true;
}

bool IsFilledRegularFile(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  // The attributes describe a symlink itself, so the reparse flag rejects it. Both size halves
  // count: a file of exactly 4 GiB has a low half of 0.
  return attributes(path, info) && isPlainFile(info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         (info.nFileSizeHigh != 0 || info.nFileSizeLow != 0);
}

bool RemoveFile(const std::string& path) { return DeleteFileW(WideFromUtf8(path).c_str()) != 0; }

bool WriteFileInPlace(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temporary = path + ".partial";
  const std::wstring wideTemporary = WideFromUtf8(temporary);
  const HANDLE file = CreateFileW(wideTemporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD wrote = 0;
    // WriteFile counts in 32 bits, so large data goes in pieces: 2.5 GiB takes 1, 1 and 0.5 GiB.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    if (!WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) break;
    done += wrote;
  }
  bool written = done == bytes.size() && FlushFileBuffers(file);
  // Closed even after a failed write, and before the next steps: a handle opened without sharing
  // would block both the rename and the delete.
  written = CloseHandle(file) && written;
  written = written && MoveFileExW(wideTemporary.c_str(), WideFromUtf8(path).c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!written) DeleteFileW(wideTemporary.c_str());
  return written;
}

}  // namespace brontavel
