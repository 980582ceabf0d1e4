// 4 x 4 matrices for the 3D pass. Points are row vectors multiplied from the left
// (p' = p * M), so a chain reads in the order it acts: world, then view, then projection.
#pragma once

#include <cmath>

#include "platform/trig.h"

namespace brontavel {

struct Matrix4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 1;
};

inline Matrix4 IdentityMatrix() { return Matrix4{}; }

// First a, then b.
inline Matrix4 MultiplyMatrices(const Matrix4& a, const Matrix4& b) {
  Matrix4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

inline Vector4 TransformPoint(const Matrix4& t, float x, float y, float z) {
  return {x * t.m[0][0] + y * t.m[1][0] + z * t.m[2][0] + t.m[3][0],
          x * t.m[0][1] + y * t.m[1][1] + z * t.m[2][1] + t.m[3][1],
          x * t.m[0][2] + y * t.m[1][2] + z * t.m[2][2] + t.m[3][2],
          x * t.m[0][3] + y * t.m[1][3] + z * t.m[2][3] + t.m[3][3]};
}

inline Matrix4 TranslationMatrix(float x, float y, float z) {
  Matrix4 r;
  r.m[3][0] = x;
  r.m[3][1] = y;
  r.m[3][2] = z;
  return r;
}

// (x, y cos a - z sin a, y sin a + z cos a)
inline Matrix4 RotationXMatrix(float a) {
  Matrix4 r;
  const float c = Cos(a), s = Sin(a);
  r.m[1][1] = c;
  r.m[1][2] = s;
  r.m[2][1] = -s;
  r.m[2][2] = c;
  return r;
}

// (x cos b + z sin b, y, -x sin b + z cos b)
inline Matrix4 RotationYMatrix(float b) {
  Matrix4 r;
  const float c = Cos(b), s = Sin(b);
  r.m[0][0] = c;
  r.m[0][2] = -s;
  r.m[2][0] = s;
  r.m[2][2] = c;
  return r;
}

// (x cos c - y sin c, x sin c + y cos c, z)
inline Matrix4 RotationZMatrix(float angle) {
  Matrix4 r;
  const float c = Cos(angle), s = Sin(angle);
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  return r;
}

// Left-handed perspective looking along +z: x and y are scaled by `scale` (1 / tan of half
// the field of view) and divided by z; depth runs 0 at z = nearZ to 1 at z = farZ.
inline Matrix4 PerspectiveMatrix(float scale, float nearZ, float farZ) {
  Matrix4 r;
  const float q = farZ / (farZ - nearZ);
  r.m[0][0] = scale;
  r.m[1][1] = scale;
  r.m[2][2] = q;
  r.m[2][3] = 1;
  r.m[3][2] = -q * nearZ;
  r.m[3][3] = 0;
  return r;
}

// The fixed projection of the textured object: 45 degrees, near 1, far 1000.
inline Matrix4 DefaultProjectionMatrix() { return PerspectiveMatrix(2.4142135f, 1.0f, 1000.0f); }

}  // namespace brontavel
