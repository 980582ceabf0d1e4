#include "watch.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "messages.h"
#include "output_files.h"
#include "pack_error.h"
#include "player_file.h"

extern char** environ;

namespace brontavel::pack {
namespace {

namespace fs = std::filesystem;

// Events that mean a file's bytes may be new: written and closed, moved or linked into place
// (how editors save), created, removed.
constexpr uint32_t kChangeEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE |
                                   IN_MOVED_FROM | IN_ATTRIB;

std::string key(const fs::path& path) {
  std::error_code error;
  return fs::absolute(path, error).lexically_normal().string();
}

// The folders of the watched files, each watched once: a file saved by rename is a new inode,
// so it is the folder that sees the change.
class FolderWatch {
 public:
  FolderWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0) throw PackError("cannot watch files (inotify is not available)");
  }
  ~FolderWatch() { close(fd_); }

  void follow(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
      const fs::path file = key(path);
      if (!files_.insert(file.string()).second) continue;
      const std::string folder = file.parent_path().string();
      const int wd = inotify_add_watch(fd_, folder.c_str(), kChangeEvents);
      if (wd >= 0) folders_[wd] = folder;
    }
  }
  size_t fileCount() const { return files_.size(); }

  // Waits up to timeoutMs; true when a watched file changed. A signal ends the wait early.
  bool changed(int timeoutMs) {
    pollfd waiting{fd_, POLLIN, 0};
    if (poll(&waiting, 1, timeoutMs) <= 0) return false;
    alignas(inotify_event) char buffer[16384];
    bool relevant = false;
    for (;;) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        const auto folder = folders_.find(event->wd);
        if (event->len > 0 && folder != folders_.end()) {
          relevant = relevant || files_.count(key(fs::path(folder->second) / event->name)) > 0;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return relevant;
  }

 private:
  int fd_;
  std::set<std::string> files_;
  std::map<int, std::string> folders_;
};

pid_t spawn(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Asks the child to end, and makes it end if it does not within a second.
void endChild(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int waited = 0; waited < 50; ++waited) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    usleep(20000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// Runs a child to its end, or ends it early at a stop signal; true when it exited with 0.
bool runToEnd(const std::vector<std::string>& arguments) {
  pid_t pid = spawn(arguments);
  if (pid < 0) return false;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (StopSignal() != 0) {
      endChild(pid);
      return false;
    }
    usleep(20000);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

}  // namespace

int WatchDemo(const PackRequest& request, WatchAction action, const std::string& previewFolder,
              double previewSeconds) {
  std::string renderer;
  if (action == WatchAction::Preview) {
    renderer = FindProgram("brontavel-render");
    if (renderer.empty()) throw PackError("--preview needs brontavel-render beside this program");
  }
  // The player is started by path: one in the current folder needs its "./".
  const std::string player =
      fs::path(request.output).has_parent_path() ? request.output : "./" + request.output;
  FolderWatch watch;
  pid_t running = -1;
  for (bool first = true; StopSignal() == 0; first = false) {
    if (!first && !watch.changed(200)) {
      if (running > 0 && waitpid(running, nullptr, WNOHANG) == running) running = -1;
      continue;
    }
    while (!first && watch.changed(100)) {
    }  // an editor's save is several events: pack once they settle
    DemoInputs inputs;
    try {
      PackDemo(request, inputs);
      Note("packed " + request.output);
      if (action == WatchAction::Run) {
        endChild(running);
        running = spawn({player});
      } else if (action == WatchAction::Preview) {
        std::vector<std::string> render = {renderer, request.output, "--seconds",
                                           secondsText(previewSeconds), "--every", "10", "--seed",
                                           "1", "--out", previewFolder};
        if (CurrentVerbosity() == Verbosity::Quiet) render.push_back("--quiet");
        if (!runToEnd(render) && StopSignal() == 0) Note("the preview failed");
      }
    } catch (const Stopped&) {
      break;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "brontavel-pack: %s\n", error.what());
      if (!first) std::fprintf(stderr, "brontavel-pack: the last good player stays\n");
    }
    watch.follow(inputs.paths);
    Note("watching " + std::to_string(watch.fileCount()) + " files for changes (Ctrl-C ends)");
  }
  endChild(running);
  return 0;
}

}  // namespace brontavel::pack
