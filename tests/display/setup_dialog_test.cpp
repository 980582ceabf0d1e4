/*
 * Checks the setup dialog's logic without a desktop. Some tests build a ResolutionList from a
 * configured size and a mode list and compare its labels and best entries. The others put settings
 * into the SCR slot, let RunSetupDialog play a script of DialogSteps through a ScriptedSetupDialog
 * on a HeadlessBackend, and then look at the slot, the returned result or the state the dialog was
 * left in.
 */
#include <gtest/gtest.h>

#include "display/screen.h"
#include "core/slot_fields.h"
#include "display/setup_dialog.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/scripted_setup_dialog.h"
#include "support/slot_image.h"

namespace brontavel {
namespace {

using Modes = std::vector<DisplayMode>;

// One configured size and mode list, with the labels expected in order. The two best values are
// indices into those entries; 0, the configured size, stands for no best entry.
struct ListCase {
  const char* name;
  int configuredWidth, configuredHeight;
  Modes modes;
  std::vector<std::string> texts;
  int bestWindowed, bestFullScreen;
};

TEST(ResolutionList, BuiltFromTheModeList) {
  // Only neighbours of equal size are merged. In the third row 400 x 300 and 640 x 480 alternate,
  // so all four modes stay, and the best indices settle on the later pair, 3 and 4 instead of 1
  // and 2. In the second row the 640 x 480 mode stays although entry 0 has the same size.
  const ListCase cases[] = {
      {"no modes: the configured size alone", 1024, 768, {}, {"1024 x 768 (Default Size)"}, 0, 0},
      {"entry 0 is labelled default even at 640 x 480",
       640, 480, {{640, 480, 32}},
       {"640 x 480 (Default Size)", "640 x 480 (Best Fullscreen)"}, 0, 1},
      {"modes repeated per colour depth appear once per group",
       800, 600, {{400, 300, 16}, {640, 480, 16}, {400, 300, 32}, {640, 480, 32}},
       {"800 x 600 (Default Size)", "400 x 300 (Best Windowed)", "640 x 480 (Best Fullscreen)",
        "400 x 300 (Best Windowed)", "640 x 480 (Best Fullscreen)"},
       3, 4},
      {"consecutive repeats are dropped",
       800, 600, {{640, 480, 16}, {640, 480, 32}, {1024, 768, 16}, {1024, 768, 32}},
       {"800 x 600 (Default Size)", "640 x 480 (Best Fullscreen)", "1024 x 768"}, 0, 1},
      {"entry 0 is never the best entry", 400, 300, {{800, 600, 32}},
       {"400 x 300 (Default Size)", "800 x 600"}, 0, 0},
  };
  for (const ListCase& c : cases) {
    const ResolutionList list = BuildResolutionList(c.configuredWidth, c.configuredHeight, c.modes);
    std::vector<std::string> texts;
    for (const ResolutionEntry& entry : list.entries) texts.push_back(entry.text);
    EXPECT_EQ(texts, c.texts) << c.name;
    EXPECT_EQ(list.bestWindowed, c.bestWindowed) << c.name;
    EXPECT_EQ(list.bestFullScreen, c.bestFullScreen) << c.name;
  }
}

TEST(ResolutionList, StopsAfterSixtyModes) {
  Modes modes;
  // The widths 320 to 389 all differ, so no mode is merged and the limit alone shortens the list.
  // Entry 0 plus 60 modes makes 61, and the last one kept is i = 59, which is 379 wide.
  for (int i = 0; i < 70; ++i) modes.push_back({320 + i, 200, 32});
  const ResolutionList list = BuildResolutionList(640, 480, modes);
  ASSERT_EQ(list.entries.size(), 61u);
  EXPECT_EQ(list.entries.back().width, 320 + 59);
}

using Script = std::vector<DialogStep>;
constexpr DialogStep kToggleWindowed{DialogAction::ToggleWindowed};
constexpr DialogStep kToggleLowQuality{DialogAction::ToggleLowQuality};
constexpr DialogStep kCancel{DialogAction::Cancel};
constexpr DialogStep kStart{DialogAction::Start};
constexpr DialogStep kCloseBox{DialogAction::CloseBox};
constexpr DialogStep kOther{DialogAction::Other};
constexpr DialogStep select(int index) { return {DialogAction::SelectResolution, index}; }

// Entry 0 is the configured size, so these become entries 1 to 4: 400 x 300 is entry 2, 640 x 480
// is entry 3, and select(4) means 800 x 600.
const Modes kTypicalModes{{320, 200, 32}, {400, 300, 32}, {640, 480, 32}, {800, 600, 32}};

struct DialogCase {
  const char* name;
  int32_t showSetup, displayMode, width, height;
  Modes modes;
  Script script;
  // After the dialog:
  bool opened;
  int32_t displayModeAfter, widthAfter, heightAfter;
  int colourDepth;
  bool endProgram;
};

TEST(SetupDialog, ChoicesWrittenToTheScreenSettings) {
  // Toggling Windowed also moves the selection: to the best entry for the new state, or to entry 0
  // when the box is back as it was at opening. From a 1024 x 768 window one toggle gives 640 x 480
  // and a second gives 1024 x 768 again, while from full screen at 800 x 600 one toggle gives 400
  // x 300. Cancel drops the chosen mode and size, yet a ticked Low Quality still yields 16 bits.
  const DialogCase cases[] = {
      {"no dialog unless asked", 0, 0, 640, 480, kTypicalModes, {kToggleWindowed, kStart},
       false, 0, 640, 480, 32, false},
      {"Start at once keeps the default window", 1, 0, 640, 480, kTypicalModes, {kStart},
       true, 0, 640, 480, 32, false},
      {"unticking Windowed picks the best full-screen size", 1, 0, 1024, 768, kTypicalModes,
       {kToggleWindowed, kStart}, true, 1, 640, 480, 32, false},
      {"ticking Windowed again returns to entry 0", 1, 0, 1024, 768, kTypicalModes,
       {kToggleWindowed, kToggleWindowed, kStart}, true, 0, 1024, 768, 32, false},
      {"from full screen, ticking picks the best windowed size", 1, 1, 800, 600, kTypicalModes,
       {kToggleWindowed, kStart}, true, 0, 400, 300, 32, false},
      {"no best entry: entry 0", 1, 0, 1024, 768, {{800, 600, 32}}, {kToggleWindowed, kStart},
       true, 1, 1024, 768, 32, false},
      {"no modes: entry 0 only", 1, 0, 1024, 768, {}, {kToggleWindowed, kStart}, true, 1, 1024,
       768, 32, false},
      {"a chosen entry", 1, 0, 640, 480, kTypicalModes, {select(4), kOther, kStart}, true, 0,
       800, 600, 32, false},
      {"Cancel keeps the slot values", 1, 0, 1024, 768, kTypicalModes,
       {kToggleWindowed, select(4), kCancel}, true, 0, 1024, 768, 32, false},
      {"Cancel with Low Quality ticked gives 16 bits", 1, 0, 1024, 768, kTypicalModes,
       {kToggleWindowed, kToggleLowQuality, kCancel}, true, 0, 1024, 768, 16, false},
      {"Low Quality ticked, then disabled, still gives 16 bits", 1, 0, 640, 480, kTypicalModes,
       {kToggleWindowed, kToggleLowQuality, kToggleWindowed, kStart}, true, 0, 640, 480, 16,
       false},
      {"Low Quality cannot be ticked while disabled", 1, 0, 640, 480, kTypicalModes,
       {kToggleLowQuality, kStart}, true, 0, 640, 480, 32, false},
      {"the close box ends the program", 1, 0, 640, 480, kTypicalModes,
       {kToggleWindowed, kCloseBox}, true, 0, 640, 480, 32, true},
      {"a desktop-size window shows Windowed ticked", 1, 2, 1024, 768, kTypicalModes, {kStart},
       true, 0, 1024, 768, 32, false},
      {"the user going away counts as Cancel", 1, 1, 800, 600, kTypicalModes,
       {kToggleWindowed}, true, 1, 800, 600, 32, false},
  };
  for (const DialogCase& c : cases) {
    test::SlotImage image;
    image.setInt32(SlotId::SCR, SCRFields::showSetup.offset, c.showSetup)
        .setInt32(SlotId::SCR, SCRFields::displayMode.offset, c.displayMode)
        .setInt32(SlotId::SCR, SCRFields::screenWidth.offset, c.width)
        .setInt32(SlotId::SCR, SCRFields::screenHeight.offset, c.height)
        .setText(SlotId::SCR, SCRFields::title.offset, "Setup Title", SCRFields::title.width);
    HeadlessSettings settings;
    settings.displayModes = c.modes;
    HeadlessBackend backend(settings);
    ScriptedSetupDialog dialog(c.script);

    const SetupDialogResult result = RunSetupDialog(image.slots(), backend, dialog);

    const Slots slots = image.slots();
    EXPECT_EQ(dialog.wasOpened(), c.opened) << c.name;
    EXPECT_EQ(slots.int32(SCRFields::displayMode), c.displayModeAfter) << c.name;
    EXPECT_EQ(slots.int32(SCRFields::screenWidth), c.widthAfter) << c.name;
    EXPECT_EQ(slots.int32(SCRFields::screenHeight), c.heightAfter) << c.name;
    EXPECT_EQ(result.colourDepth, c.colourDepth) << c.name;
    EXPECT_EQ(result.endProgram, c.endProgram) << c.name;
    // Whichever way the script ends, a dialog that was opened has to be closed, and one that was
    // not opened must not be.
    EXPECT_EQ(dialog.wasClosed(), c.opened) << c.name;
    // Leaving by Cancel or Start waits half a second; the close box does not.
    const uint32_t waited = c.opened && !c.endProgram ? 500 : 0;
    EXPECT_EQ(backend.milliseconds(), waited) << c.name;
    // A dialog that never opened may hold no list, and front() on an empty list is undefined.
    // Entry 0 is compared with the size stored before the dialog, whatever the script chose later.
    if (c.opened) {
      EXPECT_EQ(dialog.title(), "Setup Title") << c.name;
      const std::string entry0 = std::to_string(c.width) + " x " + std::to_string(c.height);
      EXPECT_EQ(dialog.resolutions().front(), entry0 + " (Default Size)") << c.name;
    }
  }
}

TEST(SetupDialog, LowQualityEnabledOnlyWhileWindowedIsUnticked) {
  struct Case {
    const char* name;
    int32_t displayMode;
    Script script;
    bool enabled;
  };
  // Both starting modes are run with and without one toggle, so the enabled state has to follow
  // the box itself and not just the stored displayMode.
  const Case cases[] = {
      {"window: disabled", 0, {kCancel}, false},
      {"full screen: enabled", 1, {kCancel}, true},
      {"window, unticked", 0, {kToggleWindowed, kCancel}, true},
      {"full screen, ticked", 1, {kToggleWindowed, kCancel}, false},
  };
  for (const Case& c : cases) {
    test::SlotImage image;
    image.setInt32(SlotId::SCR, SCRFields::showSetup.offset, 1)
        .setInt32(SlotId::SCR, SCRFields::displayMode.offset, c.displayMode)
        .setInt32(SlotId::SCR, SCRFields::screenWidth.offset, 640)
        .setInt32(SlotId::SCR, SCRFields::screenHeight.offset, 480);
    HeadlessBackend backend;
    ScriptedSetupDialog dialog(c.script);
    RunSetupDialog(image.slots(), backend, dialog);
    EXPECT_EQ(dialog.lowQualityEnabled(), c.enabled) << c.name;
  }
}

TEST(SetupDialog, AFrontEndThatCannotOpenLeavesTheSettings) {
  test::SlotImage image;
  image.setInt32(SlotId::SCR, SCRFields::showSetup.offset, 1)
      .setInt32(SlotId::SCR, SCRFields::displayMode.offset, 1)
      .setInt32(SlotId::SCR, SCRFields::screenWidth.offset, 800)
      .setInt32(SlotId::SCR, SCRFields::screenHeight.offset, 600);
  HeadlessBackend backend;
  // Had these steps been played, the toggle would have ticked Windowed and Start would have stored
  // 0, so the displayMode of 1 checked below shows that none of them took effect. Failing to open
  // does not end the program either; it goes on at 32 bits.
  ScriptedSetupDialog dialog({kToggleWindowed, kStart}, /*canOpen=*/false);
  const SetupDialogResult result = RunSetupDialog(image.slots(), backend, dialog);
  EXPECT_FALSE(result.endProgram);
  EXPECT_EQ(result.colourDepth, 32);
  EXPECT_EQ(image.slots().int32(SCRFields::displayMode), 1);
  EXPECT_EQ(image.slots().int32(SCRFields::screenWidth), 800);
}

}  // namespace
}  // namespace brontavel
