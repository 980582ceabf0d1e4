/*
 * Keeps one background thread that ends the process once a deadline passes. The first guard()
 * starts it; later guard() and clear() calls change the deadline under the mutex and wake it. The
 * destructor stops and joins it.
 */
#include "platform/sdl/display_watchdog.h"

#include <cstdlib>

#include "platform/sdl/terminal.h"

namespace brontavel {

DisplayWatchdog::~DisplayWatchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

void DisplayWatchdog::guard(std::chrono::milliseconds bound, std::string line) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    deadline_ = Clock::now() + bound;
    line_ = std::move(line);
    if (watcher_.joinable()) {
      changed_.notify_all();
      return;
    }
  }
  watcher_ = std::thread([this] {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      // After a timeout the deadline is checked again, as guard() or clear() may have changed it
      // before the wait regained the lock.
      if (!deadline_) {
        changed_.wait(lock);
      } else if (changed_.wait_until(lock, *deadline_) == std::cv_status::timeout &&
                 deadline_ && Clock::now() >= *deadline_) {
        // The stalled thread holds the display library: nothing can be closed in order.
        TellUser(line_);
        std::_Exit(1);
      }
    }
  });
}

void DisplayWatchdog::clear() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    deadline_.reset();
  }
  changed_.notify_all();
}

}  // namespace brontavel
