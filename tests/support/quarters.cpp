/*
 * Picks each pixel's colour by integer halves, so an odd side gives its middle line to the bottom
 * or right.
 */
#include "support/quarters.h"

namespace brontavel::test {

Surface Quarters(int width, int height) {
  Surface frame(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      frame.row(y)[x] = y < height / 2 ? (x < width / 2 ? 0xFF0000 : 0x0000FF)
                                       : (x < width / 2 ? 0x00FF00 : 0xFFFFFF);
  return frame;
}

}  // namespace brontavel::test
