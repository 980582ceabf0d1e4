// The keys the frame loop looks at after each shown frame: quit, screenshot, F1..F10.
#pragma once

namespace brontavel {

struct Engine;

constexpr int kScreenshotKey = 8;  // Backspace
constexpr int kFirstFunctionKey = 112;
constexpr int kFunctionKeyCount = 10;
constexpr int kFunctionKeyDelay = 8;  // frames

// False when the loop must end at once (quit key without a fade overlay).
bool PollKeys(Engine& engine);

}  // namespace brontavel
