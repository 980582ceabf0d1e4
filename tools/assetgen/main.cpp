// brontavel-assetgen: draws a demo's pictures and writes its music.
//   brontavel-assetgen FOLDER             the default demo's assets
//   brontavel-assetgen --showcase FOLDER  the showcase demo's assets
// The glyphs of both come from the renderer's built-in font, smoothed and shaded here.
#include <cstdio>
#include <exception>
#include <string>

#include "default_demo.h"
#include "showcase.h"

namespace {

// The showcase's borders: 10 percent of its 480 rows, as its demo.toml sets them.
constexpr int kShowcaseBorder = 48;

}  // namespace

int main(int argc, char** argv) {
  const bool showcase = argc == 3 && std::string(argv[1]) == "--showcase";
  if (argc != 2 && !showcase) {
    std::fprintf(stderr, "usage: %s [--showcase] FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = std::string(argv[argc - 1]) + "/";
  try {
    if (showcase) {
      brontavel::assetgen::WriteShowcase(folder, kShowcaseBorder);
    } else {
      brontavel::assetgen::WriteDefaultDemo(folder);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "brontavel-assetgen: %s\n", error.what());
    return 1;
  }
  return 0;
}
