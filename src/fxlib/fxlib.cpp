/*
 * Resets the effects library's shared state and reads the display size into it.
 */
#include "fxlib/fxlib.h"

#include "platform/platform.h"

namespace brontavel {

void StartFXLib(FXLib& fx, Backend& backend) {
  // Must come first, since it wipes the fields set below.
  fx = FXLib{};
  fx.points.resize(2);
  fx.surfaces.resize(2);
  QueryDisplaySize(fx, backend);
}

void QueryDisplaySize(FXLib& fx, Backend& backend) {
  const DisplayInfo display = backend.currentDisplay();
  fx.displayWidth = display.width;
  fx.displayHeight = display.height;
}

}  // namespace brontavel
