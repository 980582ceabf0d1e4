// A private X server for tests and benchmarks that need real windows: an Xvfb started on a
// free display number and ended with the program (or the session). Tests skip when neither
// Xvfb nor a display is there.
#pragma once

#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brontavel::test {

class XvfbSession {
 public:
  // screen: the size and depth of the server's screen; serverArguments go on its command
  // line (as "-extension", "MIT-SHM" to leave one out).
  explicit XvfbSession(std::string screen = "1280x1024x24",
                       std::vector<std::string> serverArguments = {})
      : screen_(std::move(screen)), serverArguments_(std::move(serverArguments)) {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("GDK_BACKEND", "x11", 1);
    const char* display = std::getenv("DISPLAY");
    if (display) previousDisplay_ = display;
    if (start()) return;
    if (display && *display) displayName_ = display;
  }

  // A session started after another gives the display back to it.
  ~XvfbSession() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
    if (previousDisplay_.empty())
      unsetenv("DISPLAY");
    else
      setenv("DISPLAY", previousDisplay_.c_str(), 1);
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
    // Made before the fork: a child of a program with threads calls nothing that allocates.
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", std::to_string(numberPipe[1]),
                                          "-screen", "0", screen_, "-nolisten", "tcp", "-noreset"};
    arguments.insert(arguments.end(), serverArguments_.begin(), serverArguments_.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t tests = getpid();
    server_ = fork();
    if (server_ == 0) {
      // A test program that dies without its destructors (GTK ends one with _exit on an X
      // error) takes its server along: a server left running would hold the test's output
      // open, and CTest would wait for it until the test's time-out.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != tests) _exit(127);
      close(numberPipe[0]);
      execvp("Xvfb", argv.data());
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

  std::string screen_;
  std::vector<std::string> serverArguments_;
  std::string previousDisplay_;
  pid_t server_ = -1;
  std::string displayName_;
};

// The one session of the program, started by the first caller and ended at exit.
inline XvfbSession& SharedXvfbSession() {
  static XvfbSession session;
  return session;
}

}  // namespace brontavel::test
