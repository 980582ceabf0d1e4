// Slot pictures are outside input: any bytes must either decode or be refused, and a decoded
// picture must survive resizing.
#include <cstddef>
#include <cstdint>

#include "platform/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brontavel::Surface picture;
  if (brontavel::DecodePicture(data, size, picture)) {
    brontavel::ResizeSmooth(picture, 7, 5);
    brontavel::ResizeSmooth(picture, picture.width * 2 % 61 + 1, picture.height * 3 % 47 + 1);
  }
  return 0;
}
