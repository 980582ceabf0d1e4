// The information overlay for demo makers: schedule time, frame rate, schedule counters and
// border lines, with a cross through the screen centre.
#pragma once

#include <cstdint>
#include <string>

namespace brontavel {

struct Engine;

int32_t FramesPerSecond(Engine& engine);
std::string InformationText(const Engine& engine, int32_t framesPerSecond);
void DrawInformationOverlay(Engine& engine);

}  // namespace brontavel
