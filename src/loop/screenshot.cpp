/*
 * Saves the back buffer as a BMP by way of a temporary sprite, holding up the frame loop for two
 * pauses of 500 ms.
 */
#include "loop/screenshot.h"

#include <cstdio>

#include "loop/engine.h"
#include "core/paths.h"

namespace brontavel {

std::string ScreenshotFileName(const std::tm& t) {
  char name[64];
  // tm_year counts from 1900 and tm_mon from 0, so 107 and 0 give 0701.
  std::snprintf(name, sizeof name, "%s_Shot%02d%02d%02d%02d%02d%02d.BMP", kProductPrefix,
                t.tm_year % 100, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return name;
}

std::string ScreenshotFolder(const std::string& picturesFolder) {
  const size_t slash = picturesFolder.rfind('/');
  // "/a/b" gives "/a/"; without a slash the folder is empty and the file name stands alone.
  return slash == std::string::npos ? std::string() : picturesFolder.substr(0, slash + 1);
}

void TakeScreenshot(Engine& engine) {
  Renderer& renderer = *engine.renderer;
  const std::string folder = ScreenshotFolder(PicturesFolder());
  const int number = NextFreeObjectNumber(engine);
  if (number == kNoObjectNumber) return;
  renderer.setGrabSource(kBackBuffer);
  renderer.grabSprite(number, 0, 0, engine.screen.W, engine.screen.H);
  PlatformSleep(engine, 500);
  // Read between the pauses, so the names of successive shots are about a second or more apart.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  renderer.saveBmp(number, folder + ScreenshotFileName(local));
  PlatformSleep(engine, 500);
  renderer.freeSprite(number);
  --engine.objectNumbers.lastNumber;
}

}  // namespace brontavel
