// Ends the player with one line when a call into the display does not come back in time. A
// display driver that stalls (a window that never maps, a swap that never returns) would
// otherwise leave a process that plays the music with nothing on the screen.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace brontavel {

class DisplayWatchdog {
 public:
  DisplayWatchdog() = default;
  ~DisplayWatchdog();
  DisplayWatchdog(const DisplayWatchdog&) = delete;
  DisplayWatchdog& operator=(const DisplayWatchdog&) = delete;

  // Unless clear() is called within bound from now, line is told and the process ends with
  // exit code 1.
  void guard(std::chrono::milliseconds bound, std::string line);
  void clear();

 private:
  using Clock = std::chrono::steady_clock;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Clock::time_point> deadline_;
  std::string line_;
  bool stopping_ = false;
  std::thread watcher_;
};

}  // namespace brontavel
