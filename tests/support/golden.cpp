/*
 * Compares a rendered frame with a stored PNG on the low 24 bits of each pixel and reports a
 * mismatch as one non-fatal test failure. The checks only fill a text with the first kind of
 * difference they find; an empty text means a match, any other leads to the frame being saved and
 * reported. When blessing, no comparison takes place and the frame overwrites the stored PNG.
 */
#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/picture.h"

namespace brontavel {

namespace {

// Only the exact value "1" counts: unset, empty or "true" leaves the comparison on.
bool blessing() {
  const char* value = std::getenv("BRONTAVEL_BLESS");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

std::string hex(uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", colour & 0xFFFFFF);
  return text;
}

}  // namespace

void ExpectMatchesGolden(const Surface& frame, const std::string& name) {
  const std::string golden = std::string(BRONTAVEL_SOURCE_DIR) + "/tests/golden/" + name + ".png";
  if (blessing()) {
    EXPECT_TRUE(WritePngFile(golden, frame)) << "could not write " << golden;
    return;
  }
  Surface expected;
  std::string difference;
  if (!ReadPngFile(golden, expected)) {
    difference = "no readable golden file " + golden;
  } else if (expected.width != frame.width || expected.height != frame.height) {
    difference = "size " + std::to_string(frame.width) + " x " + std::to_string(frame.height) +
                 ", golden " + std::to_string(expected.width) + " x " +
                 std::to_string(expected.height);
  } else {
    size_t differing = 0, first = 0;
    // The size check above lets one index serve both pictures. differing++ runs only on a mismatch
    // and is 0 just once, so first keeps the earliest index.
    for (size_t i = 0; i < frame.pixels.size(); ++i)
      if ((frame.pixels[i] & 0xFFFFFF) != (expected.pixels[i] & 0xFFFFFF) && differing++ == 0)
        first = i;
    if (differing != 0) {
      // Pixels lie row by row: at width 320, index 650 is x 10, y 2.
      const int x = static_cast<int>(first % frame.width), y = static_cast<int>(first / frame.width);
      difference = std::to_string(differing) + " pixels differ; first at (" + std::to_string(x) +
                   ", " + std::to_string(y) + "): " + hex(frame.pixels[first]) + ", golden " +
                   hex(expected.pixels[first]);
    }
  }
  if (difference.empty()) return;
  const std::filesystem::path folder = std::filesystem::path(BRONTAVEL_BINARY_DIR) / "golden-actual";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const std::string actual = (folder / (name + ".png")).string();
  const bool written = WritePngFile(actual, frame);
  ADD_FAILURE() << "frame '" << name << "' does not match its golden file: " << difference
                << "\n  actual frame: " << (written ? actual : "(could not be written)")
                << "\n  if the change is intended: BRONTAVEL_BLESS=1 ctest --test-dir build/release";
}

}  // namespace brontavel
