// A private Wayland compositor for tests: Weston on its own socket and runtime folder,
// either drawing into a window of the X server the tests run (so that it has a seat: the
// X server's keyboard and pointer) or headless (no seat at all). Stopped, and its folder
// removed, with the object.
#pragma once

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "support/player_process.h"
#include "support/scratch.h"

namespace brontavel::test {

class WestonSession {
 public:
  enum class Output { NestedInX, Headless };
  static constexpr const char* kSocket = "brontavel-weston";
  static constexpr const char* kSkipMessage = "weston is not installed";
  static constexpr int kWidth = 1024, kHeight = 768;

  // True when a weston binary can be started.
  static bool Installed() { return std::system("command -v weston >/dev/null 2>&1") == 0; }

  explicit WestonSession(Output output) {
    const std::string socket = (runtime_.path() / kSocket).string();
    const std::string backend = output == Output::Headless ? "headless-backend.so"
                                                           : "x11-backend.so";
    server_ = fork();
    if (server_ == 0) {
      setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
      const std::string log = "--log=" + (runtime_.path() / "weston.log").string();
      const std::string width = "--width=" + std::to_string(kWidth);
      const std::string height = "--height=" + std::to_string(kHeight);
      execlp("weston", "weston", ("--backend=" + backend).c_str(),
             (std::string("--socket=") + kSocket).c_str(), width.c_str(), height.c_str(),
             "--no-config", "--idle-time=0", log.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The socket appears once the compositor takes clients.
    const auto up = [&] { return access(socket.c_str(), F_OK) == 0; };
    const auto gone = [&] {
      if (server_ <= 0 || waitpid(server_, nullptr, WNOHANG) != server_) return server_ <= 0;
      server_ = -1;
      return true;
    };
    ready_ = PollUntil([&] { return up() || gone(); }, std::chrono::seconds(30)) && up();
  }

  ~WestonSession() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
  WestonSession(const WestonSession&) = delete;
  WestonSession& operator=(const WestonSession&) = delete;

  bool ready() const { return ready_; }

  // The environment of a client of this compositor alone: no X display to fall back on.
  std::vector<std::string> clientSettings() const {
    return {"WAYLAND_DISPLAY=" + std::string(kSocket),
            "XDG_RUNTIME_DIR=" + runtime_.path().string(), "DISPLAY", "SDL_VIDEODRIVER",
            "GDK_BACKEND"};
  }

 private:
  TemporaryFolder runtime_{"weston"};
  pid_t server_ = -1;
  bool ready_ = false;
};

}  // namespace brontavel::test
