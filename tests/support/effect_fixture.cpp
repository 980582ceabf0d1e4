/*
 * Prepares the surroundings an effect runs in: the constructor seeds the backend, opens a window
 * of the renderer's size and starts the effects library on that backend.
 */
#include "support/effect_fixture.h"

namespace brontavel::test {

namespace {

Screen ScreenOf(int width, int height, int border) {
  Screen screen;
  screen.screenWidth = screen.windowWidth = screen.W = width;
  screen.screenHeight = screen.windowHeight = screen.H = height;
  screen.B = border;
  screen.frameRate = 100;
  return screen;
}

}  // namespace

// Members initialise in the order the struct declares them, so image exists before slots takes its
// data, and context comes last, after everything it is given.
EffectFixture::EffectFixture(int width, int height, int border, uint32_t seed,
                             HeadlessSettings settings)
    : slots(image.data()),
      backend(std::move(settings)),
      renderer(width, height),
      screen(ScreenOf(width, height, border)),
      context{renderer, backend,  fx,       slots,    slotData, arena,
              objectNumbers, screen, switches, controls, layers} {
  backend.seedRandom(seed);
  WindowPlacement placement;
  placement.clientWidth = width;
  placement.clientHeight = height;
  backend.openWindow(placement, width, height);
  backend.setFrameRate(100);
  StartFXLib(fx, backend);
}

}  // namespace brontavel::test
