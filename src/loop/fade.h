// The fade overlay and the exit state: how the loop fades between rounds and to the end.
#pragma once

#include <cstdint>

namespace brontavel {

struct FadeOverlay {
  int32_t sprite = 0;  // also its 3D sprite; 0 when there is no overlay
  int32_t level = 0;   // 0 invisible .. 255 black
  int32_t step = 0;    // added every frame; 0 when no fade runs
};

// Every fade, in or out, moves the overlay's level by this much a frame.
inline constexpr int32_t kFadeSpeed = 5;

// 0 running, 1 fading out to the end, -1 the loop ends after this frame.
enum ExitState : int32_t { kRunning = 0, kFadingOut = 1, kEnding = -1 };

}  // namespace brontavel
