// A display call that does not come back ends the player with one line and exit code 1; one
// that comes back in time leaves it running.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/sdl/display_watchdog.h"

namespace brontavel {
namespace {

using std::chrono::milliseconds;

TEST(DisplayWatchdogDeathTest, AStallIsToldAndEndsTheProcessAClearedGuardDoesNot) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        DisplayWatchdog watchdog;
        watchdog.guard(milliseconds(100), "the window did not appear");
        std::this_thread::sleep_for(std::chrono::seconds(30));
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "^brontavel: the window did not appear\n$");
  EXPECT_EXIT(
      {
        DisplayWatchdog watchdog;
        watchdog.guard(milliseconds(2000), "the window did not appear");
        watchdog.clear();
        // A second guard after a clear counts from its own start.
        watchdog.guard(milliseconds(2000), "the first frame did not reach the display");
        watchdog.clear();
        std::this_thread::sleep_for(milliseconds(2500));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace brontavel
