// A textured cube for the renderer's 3D tests and benchmarks.
#include "support/cube_mesh.h"

namespace brontavel::test {

// Expands four stored corners per face into two triangles, giving 36 vertices in which
// neighbouring faces share positions but keep their own texture coordinates.
std::vector<TexturedVertex> CubeMesh() {
  const float faces[6][4][3] = {
      {{-1, 1, -1}, {1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
      {{1, 1, -1}, {1, 1, 1}, {1, -1, -1}, {1, -1, 1}},
      {{1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
      {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}},
      {{-1, 1, 1}, {1, 1, 1}, {-1, 1, -1}, {1, 1, -1}},
      {{-1, -1, -1}, {1, -1, -1}, {-1, -1, 1}, {1, -1, 1}}};
  const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  std::vector<TexturedVertex> mesh;
  // Corners 0, 1, 2 and 1, 3, 2 run the same way round, so both triangles of a face have one
  // winding.
  for (const auto& face : faces)
    for (int corner : {0, 1, 2, 1, 3, 2})
      mesh.push_back({face[corner][0], face[corner][1], face[corner][2], uv[corner][0], uv[corner][1]});
  return mesh;
}

}  // namespace brontavel::test
