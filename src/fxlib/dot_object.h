// The dot object: a cloud of 1000 dots from one of eighteen named shapes, turned in degrees
// and plotted one pixel each, white or grey by depth, swinging on two sine paths.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brontavel {

class Backend;
class Renderer;
struct FXLib;

// Fills the cloud from the shape whose name equals `name` byte for byte; any other name is
// the sphere.
void GenerateShape(FXLib& fx, Backend& backend, const std::string& name);

// The names GenerateShape knows, for an editor to check a demo's shape name against.
std::vector<std::string_view> DotShapeNames();

// The sideways and up-and-down swing of the cloud, in degrees.
struct DotSwing {
  float t1 = 0, t2 = 0;
  float xo = -80, yo = -60;  // the offsets the draw is given, rounded
};

// One frame's swing; a step of 0 leaves that offset as it was.
void StepDotSwing(DotSwing& swing, int32_t amplitudeX, int32_t amplitudeY, float stepX,
                  float stepY);

// Sines and cosines of the cloud's three angles for one frame.
struct DotTurn {
  float cosX, sinX, cosY, sinY, cosZ, sinZ;
};
DotTurn DotTurnOf(float ax, float ay, float az);

struct DotPosition {
  int32_t x, y;  // clamped to 0..800 and 0..600
  int32_t z2;    // larger is nearer
};
DotPosition ProjectDot(const DotTurn& turn, int32_t x, int32_t y, int32_t z, int32_t xOffset,
                       int32_t yOffset);

// The grey of a dot at depth z2; outside -100..100 the dot keeps the grey before it.
int32_t DotGrey(int32_t z2, int32_t previous);

// Advances the angles by the steps (degrees) and plots every dot in one drawing block on the
// back buffer; colour mode 0 is all white, any other grey by depth.
void DrawDotCloud(FXLib& fx, Renderer& renderer, int32_t xOffset, int32_t yOffset, float spinX,
                  float spinY, float spinZ, int32_t colourMode);

}  // namespace brontavel
