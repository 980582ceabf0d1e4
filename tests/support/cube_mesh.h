// A textured cube for the renderer's 3D tests and benchmarks.
#pragma once

#include <vector>

#include "platform/render.h"

namespace brontavel::test {

// The six faces of the cube from -1 to 1, each as two triangles with the whole texture.
std::vector<TexturedVertex> CubeMesh();

}  // namespace brontavel::test
