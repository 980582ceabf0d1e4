// A private X server for tests and benchmarks that need real windows: an Xvfb started on a
// free display number and ended with the program. Tests skip when neither Xvfb nor a display
// is there.
#pragma once

#include <csignal>
#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace brontavel::test {

class XvfbSession {
 public:
  XvfbSession() {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("GDK_BACKEND", "x11", 1);
    if (start()) return;
    const char* display = std::getenv("DISPLAY");
    if (display && *display) displayName_ = display;
  }

  ~XvfbSession() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }

  XvfbSession(const XvfbSession&) = delete;
  XvfbSession& operator=(const XvfbSession&) = delete;

  bool available() const { return !displayName_.empty(); }
  // True when the display is our own Xvfb, not the desktop the tests were started from.
  bool ownServer() const { return server_ > 0; }
  static constexpr const char* kSkipMessage =
      "no X display: install Xvfb or set DISPLAY to run the window tests";

 private:
  bool start() {
    int numberPipe[2];
    if (pipe(numberPipe) != 0) return false;
    server_ = fork();
    if (server_ == 0) {
      close(numberPipe[0]);
      const std::string fd = std::to_string(numberPipe[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(numberPipe[1]);
    if (server_ < 0) {
      close(numberPipe[0]);
      return false;
    }
    // Xvfb writes its display number once it accepts clients; a closed pipe means it failed.
    std::string number;
    char c;
    while (read(numberPipe[0], &c, 1) == 1 && c != '\n') number += c;
    close(numberPipe[0]);
    if (number.empty()) {
      waitpid(server_, nullptr, 0);
      server_ = -1;
      return false;
    }
    displayName_ = ":" + number;
    setenv("DISPLAY", displayName_.c_str(), 1);
    return true;
  }

  pid_t server_ = -1;
  std::string displayName_;
};

// The one session of the program, started by the first caller and ended at exit.
inline XvfbSession& SharedXvfbSession() {
  static XvfbSession session;
  return session;
}

}  // namespace brontavel::test
