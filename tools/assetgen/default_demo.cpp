// The default demo's pictures and music: the fonts, the gradient, the textured plane's
// picture and a ProTracker tune.
#include "default_demo.h"

#include <cmath>

#include "drawing.h"
#include "output_files.h"
#include "tracker_music.h"

namespace brontavel::assetgen {

namespace {

// The textured plane's picture: the demo's name in the big font on a chequered copper band.
Surface PlanePicture() {
  Surface picture(292, 102);
  for (int y = 0; y < picture.height; ++y) {
    // Rises from 0 at the top row to about 1 in the middle and falls back to 0 at the bottom, so
    // the band is brightest halfway down.
    const double band = std::sin(M_PI * y / (picture.height - 1));
    for (int x = 0; x < picture.width; ++x) {
      // Two sets of diagonals make the diamonds: (0, 0) gives 0 + 100, even and light; (6, 6)
      // gives 1 + 100, odd and dark. Adding 1200 keeps x - y from going negative, where integer
      // division would round the other way.
      const bool light = ((x + y) / 12 + (x - y + 1200) / 12) % 2 == 0;
      const int lift = light ? 22 : 0;
      picture.row(y)[x] = Rgb(16 + static_cast<int>(60 * band) + lift, 8 + static_cast<int>(14 * band) + lift,
                              50 + static_cast<int>(50 * band) + lift);
    }
  }
  const uint32_t frame = Rgb(255, 196, 40), inner = Rgb(60, 20, 30);
  for (int x = 0; x < picture.width; ++x)
    for (int y : {0, 1, picture.height - 2, picture.height - 1}) picture.row(y)[x] = frame;
  for (int y = 0; y < picture.height; ++y)
    for (int x : {0, 1, picture.width - 2, picture.width - 1}) picture.row(y)[x] = frame;
  for (int x = 2; x < picture.width - 2; ++x) picture.row(2)[x] = picture.row(picture.height - 3)[x] = inner;
  for (int y = 2; y < picture.height - 2; ++y) picture.row(y)[2] = picture.row(y)[picture.width - 3] = inner;

  const FontStyle small = {8, 2, 0, 0, 0,
                           {[](const Mask&, int, int) { return Rgb(255, 255, 255); }, 1, Rgb(20, 10, 40)}};
  // Each character takes one cell: 27 characters of 8 pixels fill 216 and start at (292 - 216) / 2
  // = 38. In the 32-pixel font 9 characters take 288, the most that fits.
  auto centred = [&](const FontStyle& style, int top, const std::string& text) {
    DrawText(picture, style, (picture.width - static_cast<int>(text.size()) * style.cell) / 2, top, text);
  };
  centred(small, 11, "THE BRONTAVEL CREW PRESENTS");
  centred(kFont32, 33, "BRONTAVEL");
  centred(small, 82, "A DEMO MADE HERE IN 2026");
  return picture;
}

}  // namespace

void WriteDefaultDemo(const std::string& folder) {
  WriteFontsAndGradient(folder);
  // WritePicture throws on failure, so the tune is not written after a failed picture.
  WritePicture(folder + "plane.png", PlanePicture());
  pack::WriteFileAtomically(folder + "music.mod", musicgen::WriteMod(musicgen::DemoTune()), false);
}

}  // namespace brontavel::assetgen
