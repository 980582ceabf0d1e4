/*
 * Checks how command-line parameters change slot fields and how their decimal values are parsed.
 * Each row of the first table gets a new slot image with the same presets, passes through
 * ReadCommandLine and has ten fields compared, so it also shows which fields an option leaves
 * alone.
 */
#include <gtest/gtest.h>

#include "core/options.h"
#include "core/slot_fields.h"
#include "support/slot_image.h"

namespace brontavel {
namespace {

struct OptionCase {
  const char* name;
  std::vector<std::string> parameters;
  // Expected fields after reading: VELQSCR payload offsets.
  int32_t showSetup, displayMode, width, height, windowX, windowY, quitKey;
  // Unlike the fields above, the first two are read from the DAT slot and the last from the SPC
  // slot.
  int32_t skinEnabled, musicEnabled, restartWatch;
};

// Parameters apply from left to right and the later one wins: -S sets 640 x 480, so -S -W 800 ends
// at 800 x 480 but -W 800 -S at 640 x 480. A value option with nothing after it stores 0, and an
// empty parameter stops the reading, so the -S behind it has no effect.
TEST(CommandLineOptions, ExamplesTable) {
  // Slot values before the options: setup off, window, 1024 x 768, quit key 1, skin and
  // music on, restart watch on.
  const OptionCase cases[] = {
      {"no parameters", {}, 0, 0, 1024, 768, 0, 0, 1, 1, 1, 1},
      {"-S", {"-S"}, 0, 1, 640, 480, 0, 0, 1, 0, 1, 1},
      {"lower-case -s", {"-s"}, 0, 1, 640, 480, 0, 0, 1, 0, 1, 1},
      {"lower-case size", {"-w", "1024", "-h", "768"}, 0, 0, 1024, 768, 0, 0, 1, 1, 1, 1},
      {"-S then -W", {"-S", "-W", "800"}, 0, 1, 800, 480, 0, 0, 1, 0, 1, 1},
      {"-W then -S", {"-W", "800", "-S"}, 0, 1, 640, 480, 0, 0, 1, 0, 1, 1},
      {"-W last", {"-W"}, 0, 0, 0, 768, 0, 0, 1, 1, 1, 1},
      {"-W last stops", {"-H", "5", "-W"}, 0, 0, 0, 5, 0, 0, 1, 1, 1, 1},
      {"window place", {"-X", "100", "-Y", "50"}, 0, 0, 1024, 768, 100, 50, 1, 1, 1, 1},
      {"quit key", {"-K", "27"}, 0, 0, 1024, 768, 0, 0, 27, 1, 1, 1},
      {"no music", {"-m"}, 0, 0, 1024, 768, 0, 0, 1, 1, 0, 0},
      {"setup dialog", {"-@"}, 1, 0, 1024, 768, 0, 0, 1, 1, 1, 1},
      {"joined value matches nothing", {"-W800"}, 0, 0, 1024, 768, 0, 0, 1, 1, 1, 1},
      {"signs and spaces", {"-X", "  -12abc", "-Y", "+7"}, 0, 0, 1024, 768, -12, 7, 1, 1, 1, 1},
      {"no digits", {"-W", "wide"}, 0, 0, 0, 768, 0, 0, 1, 1, 1, 1},
      {"empty parameter ends", {"-M", "", "-S"}, 0, 0, 1024, 768, 0, 0, 1, 1, 0, 0},
      {"unknown ignored", {"--verbose", "-K", "32"}, 0, 0, 1024, 768, 0, 0, 32, 1, 1, 1},
  };
  for (const OptionCase& c : cases) {
    test::SlotImage image;
    // Presets go in by raw offset and are read back by field name, so the two must agree: 1024 at
    // offset 8 has to return as screenWidth. Fields not set here are expected to start at 0.
    image.setInt32(SlotId::SCR, 8, 1024).setInt32(SlotId::SCR, 12, 768).setInt32(SlotId::SCR, 28, 1);
    image.setInt32(SlotId::DAT, 68, 1).setInt32(SlotId::DAT, 24, 1).setInt32(SlotId::SPC, 40, 1);
    CommandLine commandLine;
    commandLine.parameters = c.parameters;
    const Slots slots = image.slots();
    ReadCommandLine(commandLine, slots);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(slots.int32(SCRFields::showSetup), c.showSetup);
    EXPECT_EQ(slots.int32(SCRFields::displayMode), c.displayMode);
    EXPECT_EQ(slots.int32(SCRFields::screenWidth), c.width);
    EXPECT_EQ(slots.int32(SCRFields::screenHeight), c.height);
    EXPECT_EQ(slots.int32(SCRFields::windowX), c.windowX);
    EXPECT_EQ(slots.int32(SCRFields::windowY), c.windowY);
    EXPECT_EQ(slots.int32(SCRFields::quitKey), c.quitKey);
    EXPECT_EQ(slots.int32(DATFields::skinEnabled), c.skinEnabled);
    EXPECT_EQ(slots.int32(DATFields::musicEnabled), c.musicEnabled);
    EXPECT_EQ(slots.int32(SPCFields::watchFlag), c.restartWatch);
  }
}

// Leading spaces and one sign are accepted and parsing stops at the first other character, so "
// -3x" gives -3 and "x12" gives 0. Values beyond 32 bits clamp to the nearest limit instead of
// wrapping.
TEST(CommandLineOptions, DecimalValues) {
  const std::pair<const char*, int32_t> cases[] = {
      {"42", 42}, {"  -3x", -3}, {"+8", 8}, {"", 0}, {"-", 0}, {"x12", 0},
      {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseDecimal(text), value) << text;
}

}  // namespace
}  // namespace brontavel
