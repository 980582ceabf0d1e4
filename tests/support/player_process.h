// The built player as a running child process, for tests that watch it from outside: its
// sound goes to a file through SDL's disk audio driver, its output to a log; killed if a
// test leaves it running.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/programs.h"

namespace brontavel::test {

// ASAN_OPTIONS for a player run: in a sanitizer build the GL driver, D-Bus and font
// libraries under SDL and GTK leave allocations behind at exit (some in libraries unloaded
// by then, so no suppression can name them), and the leak check would turn every exit code
// into a failure. Memory errors still end the player with one.
std::string PlayerSanitizerSetting();

// Polls until done() holds or the bound has passed.
bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds bound);

class PlayerProcess {
 public:
  // settings: NAME=value entries put in place of the defaults (an X11 session, disk audio,
  // temporary files in folder) and of the test's own environment.
  PlayerProcess(const std::filesystem::path& folder, const std::vector<std::string>& parameters,
                const std::vector<std::string>& settings = {},
                const std::string& program = kPlayer);
  ~PlayerProcess();
  PlayerProcess(const PlayerProcess&) = delete;
  PlayerProcess& operator=(const PlayerProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  bool running() const { return started() && !status_; }
  bool exited();
  // The exit code, or -1 when the player did not exit by itself within the bound.
  int waitExit(std::chrono::milliseconds bound);

  std::string log() const;
  // What the audio device played: interleaved 16-bit samples.
  std::vector<int16_t> playedSamples() const;

 private:
  std::filesystem::path audioFile_;
  std::filesystem::path logFile_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Samples loud enough that only music makes them, not rounding noise.
size_t LoudSamples(const std::vector<int16_t>& samples);

}  // namespace brontavel::test
