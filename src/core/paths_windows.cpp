#include "core/paths.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shlobj.h>
#include <shellapi.h>

#include <algorithm>

#include "platform/wide_text.h"

namespace brontavel {
namespace {

// Inside the program every path is UTF-8 with '/', which the system's calls take as well.
std::string programPath(std::wstring path) {
  std::replace(path.begin(), path.end(), L'\\', L'/');
  return Utf8FromWide(path.c_str());
}

// A folder that is a link elsewhere may be someone else's: only a plain folder is used.
bool isPlainDirectory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// One of the user's known folders; empty when the system names none.
std::string knownFolder(REFKNOWNFOLDERID id) {
  wchar_t* folder = nullptr;
  std::string result;
  if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK) result = programPath(folder);
  CoTaskMemFree(folder);
  return result;
}

}  // namespace

std::string ProgramFolder() {
  std::wstring buffer(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length == 0 || length >= buffer.size()) return "./";
  buffer.resize(length);
  const std::string path = programPath(buffer);
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// %TEMP% is the user's own (under the profile), so the folder inherits its rights.
std::string TemporaryFolder() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) return {};
  const std::wstring folder = std::wstring(base, length) + L"Brontavel";
  CreateDirectoryW(folder.c_str(), nullptr);  // an existing folder is checked below either way
  if (!isPlainDirectory(folder)) return {};
  return programPath(folder) + "/";
}

int CreateTemporaryFile(const std::string& path) {
  if (path.empty()) return -1;
  const std::wstring wide = WideFromUtf8(path);
  DeleteFileW(wide.c_str());
  // CREATE_NEW fails on whatever is still there, a link included.
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd < 0) CloseHandle(file);
  return fd;
}

std::string PicturesFolder() {
  std::string result = knownFolder(FOLDERID_Pictures);
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

// The user's profile folder, which Windows keeps whatever the environment says.
std::string AccountHomeFolder() {
  std::string result = knownFolder(FOLDERID_Profile);
  if (!result.empty() && result.back() != '/') result += '/';
  return result;
}

bool OpenWithDesktop(const std::string& target, const std::string& workingDirectory) {
  const std::wstring wideTarget = WideFromUtf8(target);
  const std::wstring wideFolder = WideFromUtf8(workingDirectory);
  const auto result = reinterpret_cast<intptr_t>(
      ShellExecuteW(nullptr, L"open", wideTarget.c_str(), nullptr, wideFolder.c_str(), SW_SHOWNORMAL));
  return result > 32;  // smaller values are its errors
}

}  // namespace brontavel
