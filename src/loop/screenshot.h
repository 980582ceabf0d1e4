// The screenshot key: the drawing surface saved as a BMP named after the local time.
#pragma once

#include <ctime>
#include <string>

namespace brontavel {

struct Engine;

// "VELQ_Shot" + yymmddhhiiss + ".BMP".
std::string ScreenshotFileName(const std::tm& localTime);

// The folder the screenshot goes to: the pictures folder cut after its last separator, so
// the folder that holds it.
std::string ScreenshotFolder(const std::string& picturesFolder);

// Saves the drawing surface into the first folder that takes it and tells the user where,
// or that none did.
void TakeScreenshot(Engine& engine);

}  // namespace brontavel
