#include "support/shown_dialog.h"

#include <algorithm>

#include "support/player_process.h"

namespace brontavel::test {
namespace {

constexpr int kStillLooks = 5;

// Dark and light pixels in the area: a drawn control, not the black of a window not yet
// painted.
bool darkOnLight(const Surface& shown, int left, int top, int right, int bottom) {
  bool dark = false, light = false;
  for (int y = top; y < bottom && y < shown.height; ++y)
    for (int x = left; x < right && x < shown.width; ++x) {
      const uint32_t pixel = shown.row(y)[x];
      const uint32_t darkest = std::min({pixel >> 16 & 255, pixel >> 8 & 255, pixel & 255});
      const uint32_t brightest = std::max({pixel >> 16 & 255, pixel >> 8 & 255, pixel & 255});
      dark |= brightest < 96;
      light |= darkest > 192;
    }
  return dark && light;
}

}  // namespace

bool WaitForSettledDialog(const std::function<Surface()>& look, std::chrono::milliseconds bound,
                          Surface& shown) {
  int stillLooks = 0;
  shown = {};
  return PollUntil(
      [&] {
        Surface now = look();
        stillLooks = now.pixels == shown.pixels ? stillLooks + 1 : 0;
        shown = std::move(now);
        // The resolution list's text area.
        return darkOnLight(shown, 125, 33, 240, 53) && stillLooks >= kStillLooks;
      },
      bound);
}

}  // namespace brontavel::test
