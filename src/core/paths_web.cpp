// The places of the web page: its files live in the page's memory (emscripten's file system)
// and last as long as the page; it has no pictures folder and starts no other programs.
#include "core/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brontavel {

std::string ProgramFolder() { return "/"; }

std::string TemporaryFolder() {
  const std::string folder = "/tmp/Brontavel";
  mkdir(folder.c_str(), 0700);
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
  return folder + "/";
}

int CreateTemporaryFile(const std::string& path) {
  if (path.empty()) return -1;
  unlink(path.c_str());
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
}

// Without a pictures or home folder the screenshot key saves nothing.
std::string AccountHomeFolder() { return {}; }
std::string PicturesFolder() { return {}; }

bool OpenWithDesktop(const std::string&, const std::string&) { return false; }

}  // namespace brontavel
