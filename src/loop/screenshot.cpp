/*
 * Grabs the back buffer into a temporary sprite and saves that as a BMP in the first folder that
 * accepts it. TakeScreenshot builds the time-stamped name, tries the folders from
 * screenshotFolders in turn, and reports either the written path or the folders that failed. The
 * sprite and its object number are given back at the end.
 */
#include "loop/screenshot.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "loop/engine.h"
#include "core/paths.h"

namespace brontavel {

// tm_year counts from 1900 and tm_mon from 0: 7 March 2024, 09:05:02 has 124 and 2, giving
// 240307090502.
std::string ScreenshotFileName(const std::tm& t) {
  char name[64];
  std::snprintf(name, sizeof name, "%s_Shot%02d%02d%02d%02d%02d%02d.BMP", kProductPrefix,
                t.tm_year % 100, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return name;
}

// The separator is kept because the file name is appended directly: "/data/Pictures" gives
// "/data/". Without a separator the result is empty, and screenshotFolders skips it.
std::string ScreenshotFolder(const std::string& picturesFolder) {
  const size_t slash = picturesFolder.rfind('/');
  return slash == std::string::npos ? std::string() : picturesFolder.substr(0, slash + 1);
}

namespace {

// The folders a screenshot is tried in, in order: the one beside the pictures folder (empty
// without a home), then each fallback, without empty ones or repeats.
std::vector<std::string> screenshotFolders(const std::string& besidePictures,
                                           const std::vector<std::string>& fallbacks) {
  std::vector<std::string> folders;
  if (!besidePictures.empty()) folders.push_back(besidePictures);
  for (const std::string& folder : fallbacks)
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  return folders;
}

}  // namespace

void TakeScreenshot(Engine& engine) {
  Renderer& renderer = *engine.renderer;
  const std::string folder = ScreenshotFolder(PicturesFolder());
  const int number = NextFreeObjectNumber(engine);
  if (number == kNoObjectNumber) return;
  renderer.setGrabSource(kBackBuffer);
  renderer.grabSprite(number, 0, 0, engine.screen.W, engine.screen.H);
  PlatformSleep(engine, 500);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string name = ScreenshotFileName(local);
  std::vector<std::string> tried;
  std::string written;
  for (const std::string& place : screenshotFolders(folder, engine.screenshotFallbacks)) {
    tried.push_back(place);
    if (renderer.saveBmp(number, place + name)) {
      written = place + name;
      break;
    }
  }
  std::string list;
  for (const std::string& place : tried) list += (list.empty() ? "" : ", ") + place;
  engine.backend.tellUser(written.empty() ? "no screenshot saved: none of " + list + " can be written"
                                          : "screenshot saved as " + written);
  PlatformSleep(engine, 500);
  renderer.freeSprite(number);
  // Hands back the number taken above, which is right only while nothing in between takes another.
  --engine.objectNumbers.lastNumber;
}

}  // namespace brontavel
