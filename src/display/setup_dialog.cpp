/*
 * Runs the setup dialog as an event loop over a front end and writes the choice back into the
 * screen slot. The resolution list is built first, and its indexes are shared with the front end:
 * the texts go in list order, so a selected index leads straight back to an entry's width and
 * height.
 */
#include "display/setup_dialog.h"

#include "core/slot_fields.h"
#include "display/screen.h"

namespace brontavel {
namespace {

constexpr uint32_t kCloseDelayMilliseconds = 500;

std::string resolutionText(int index, int width, int height) {
  std::string text = std::to_string(width) + " x " + std::to_string(height);
  // Index 0 is tested first, so a configured size of 640 x 480 is labelled as the default, not as
  // the best full-screen size.
  if (index == 0) return text + " (Default Size)";
  if (width == 400 && height == 300) return text + " (Best Windowed)";
  if (width == 640 && height == 480) return text + " (Best Fullscreen)";
  return text;
}

}  // namespace

ResolutionList BuildResolutionList(int configuredWidth, int configuredHeight,
                                   const std::vector<DisplayMode>& modes) {
  ResolutionList list;
  list.entries.push_back({configuredWidth, configuredHeight, {}});
  int appended = 0;
  const DisplayMode* previous = nullptr;
  for (const DisplayMode& mode : modes) {
    if (appended == kMaxListedModes) break;
    // Compares with the last listed mode only, never with entry 0, so a mode equal to the
    // configured size appears a second time. Skipped repeats do not count towards the limit.
    if (previous && previous->width == mode.width && previous->height == mode.height) continue;
    previous = &mode;
    list.entries.push_back({mode.width, mode.height, {}});
    ++appended;
  }
  for (size_t i = 0; i < list.entries.size(); ++i) {
    ResolutionEntry& entry = list.entries[i];
    const int index = static_cast<int>(i);
    entry.text = resolutionText(index, entry.width, entry.height);
    if (index == 0) continue;
    if (entry.width == 400 && entry.height == 300) list.bestWindowed = index;
    if (entry.width == 640 && entry.height == 480) list.bestFullScreen = index;
  }
  return list;
}

SetupDialogResult RunSetupDialog(const Slots& slots, Backend& backend,
                                 SetupDialogFrontEnd& frontEnd) {
  SetupDialogResult result;
  if (slots.int32(SCRFields::showSetup) == 0) return result;

  const ResolutionList list =
      BuildResolutionList(slots.int32(SCRFields::screenWidth),
                          slots.int32(SCRFields::screenHeight),
                          backend.displayModes());
  std::vector<std::string> texts;
  for (const ResolutionEntry& entry : list.entries) texts.push_back(entry.text);
  if (!frontEnd.open(slots.text(SCRFields::title), texts))
    return result;

  frontEnd.selectResolution(0);
  // The check box is the reverse of the mode: mode 1 gives 0 and mode 0 gives 1. The state is then
  // read back from the front end, and that value is what later changes are compared with.
  frontEnd.setWindowed(1 - slots.int32(SCRFields::displayMode));
  const int initialWindowed = frontEnd.windowed();
  frontEnd.setLowQualityEnabled(initialWindowed == 0);

  for (;;) {
    const SetupDialogEvent event = frontEnd.waitEvent();
    if (event == SetupDialogEvent::CloseBox) {
      frontEnd.close();
      result.endProgram = true;
      return result;
    }
    // Cancel leaves the slot unwritten but still runs the code after the loop, so the program goes
    // on and the low quality tick counts.
    if (event == SetupDialogEvent::Cancel) break;
    if (event == SetupDialogEvent::Start) {
      int selected = frontEnd.selectedResolution();
      // No selection, or one outside the list, falls back to the configured size.
      if (selected < 0 || static_cast<size_t>(selected) >= list.entries.size()) selected = 0;
      slots.setInt32(SCRFields::displayMode, 1 - frontEnd.windowed());
      slots.setInt32(SCRFields::screenWidth, list.entries[selected].width);
      slots.setInt32(SCRFields::screenHeight, list.entries[selected].height);
      break;
    }
    if (event == SetupDialogEvent::WindowedChanged) {
      const int windowed = frontEnd.windowed();
      // Returning to the state the dialog opened with selects the configured size again; the other
      // state selects its best entry, or entry 0 when there is none.
      if (windowed == initialWindowed)
        frontEnd.selectResolution(0);
      else
        frontEnd.selectResolution(windowed != 0 ? list.bestWindowed : list.bestFullScreen);
    }
    frontEnd.setLowQualityEnabled(frontEnd.windowed() == 0);
  }

  if (frontEnd.lowQualityTicked()) result.colourDepth = 16;
  frontEnd.close();
  backend.sleep(kCloseDelayMilliseconds);
  return result;
}

}  // namespace brontavel
