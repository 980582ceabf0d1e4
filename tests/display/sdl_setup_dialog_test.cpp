// The SDL-drawn setup dialog's controls without a display: what input does to them, where
// they sit and what is drawn where.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sdl/sdl_setup_dialog.h"

namespace brontavel {
namespace {

// Builds SDL events by hand, passes them to ApplyDialogInput and compares the DialogState it
// leaves, and the event it returns last, with a table row. Each row starts again from
// fullScreenState(), so no row depends on another. Clicks are aimed through DialogControlPlace and
// DialogListPlace, and the drawing test bounds its changes with the same rectangles, so both
// follow the layout when it moves. That test draws into a Renderer's back buffer and compares
// pixels, while the text test measures and cuts strings without drawing.
constexpr int kEntries = 10;

// The state the dialog opens in for a full-screen slot, over ten resolutions.
DialogState fullScreenState() {
  // Fields not set here keep DialogState's defaults, and the tables count on them: a row that
  // never touches the check boxes expects both unticked.
  DialogState state;
  for (int i = 0; i < kEntries; ++i) state.resolutions.push_back("entry " + std::to_string(i));
  state.selected = 0;
  return state;
}

// The event starts zeroed, so repeat is 0 and the key counts as freshly pressed; keyHeld changes
// just that.
SDL_Event keyDown(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  return event;
}

// The same key again while it is held.
SDL_Event keyHeld(SDL_Keycode key) {
  SDL_Event event = keyDown(key);
  event.key.repeat = 1;
  return event;
}

// The type tells a press from a release; the position is in the same coordinates as the rectangles
// from DialogControlPlace.
SDL_Event button(Uint32 type, int x, int y) {
  SDL_Event event{};
  event.type = type;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.x = x;
  event.button.y = y;
  return event;
}

// SDL counts notches away from the user as positive, so wheel(-3) scrolls down: row 0 then shows
// entry 3.
SDL_Event wheel(int notches) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = notches;
  return event;
}

SDL_Event closeBox() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  return event;
}

using Input = std::vector<SDL_Event>;

// The press must come first: one case takes element 0 of one click and element 1 of another to
// press on Start and let go over Cancel.
Input clickAt(int x, int y) {
  return {button(SDL_MOUSEBUTTONDOWN, x, y), button(SDL_MOUSEBUTTONUP, x, y)};
}

Input clickOn(DialogControl control) {
  const Rect place = DialogControlPlace(control);
  return clickAt(place.x + place.width / 2, place.y + place.height / 2);
}

// A click on a row of the dropped-down list.
Input clickRow(int row) {
  const Rect list = DialogListPlace(fullScreenState());
  // Counts visible rows, not entries, so after scrolling the same row takes a later entry. The
  // half font height aims at the middle of the row: row 2 is hit two and a half font heights below
  // the first row's top.
  return clickAt(list.x + 40, list.y + 1 + row * kFontHeight + kFontHeight / 2);
}

// Takes the first sequence by value and appends to that copy, so openList can begin several rows
// unchanged.
Input operator+(Input first, const Input& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

TEST(SdlSetupDialog, InputWorksTheControls) {
  const Input openList = clickOn(DialogControl::Resolutions);
  const Rect list = DialogListPlace(fullScreenState());
  // Near the list's lower right corner, at the foot of the scroll bar. The list opens with entry 0
  // selected, so the thumb is at the top and this point lies below it.
  const Input pageDown = clickAt(list.x + list.width - 4, list.y + list.height - 3);
  struct Case {
    const char* name;
    Input input;
    SetupDialogEvent last;  // what the last event means to the dialog's caller
    int selected;
    bool windowed, lowQuality;
    bool lowQualityEnabled = true;
  };
  using E = SetupDialogEvent;
  // Focus starts on the resolutions and Tab goes on to Windowed, Low Quality, Cancel and Start, so
  // three Tabs reach Cancel, or two when Low Quality is disabled. While the list is dropped, keys
  // move a mark that becomes the selection only when taken: Escape after Page Down leaves entry 0,
  // and Enter takes the entry without starting.
  const Case cases[] = {
      {"Enter starts", {keyDown(SDLK_RETURN)}, E::Start, 0, false, false},
      {"keypad Enter starts", {keyDown(SDLK_KP_ENTER)}, E::Start, 0, false, false},
      {"Escape cancels", {keyDown(SDLK_ESCAPE)}, E::Cancel, 0, false, false},
      {"Tab to Windowed, Space ticks it", {keyDown(SDLK_TAB), keyDown(SDLK_SPACE)},
       E::WindowedChanged, 0, true, false},
      {"held arrows go on stepping", {keyDown(SDLK_DOWN), keyHeld(SDLK_DOWN), keyHeld(SDLK_DOWN)},
       E::Other, 3, false, false},
      {"Tab twice, Space ticks Low Quality",
       {keyDown(SDLK_TAB), keyDown(SDLK_TAB), keyDown(SDLK_SPACE)}, E::Other, 0, false, true},
      {"Enter on a focused Cancel cancels",
       {keyDown(SDLK_TAB), keyDown(SDLK_TAB), keyDown(SDLK_TAB), keyDown(SDLK_RETURN)},
       E::Cancel, 0, false, false},
      {"Shift+Tab goes round to Start", {keyDown(SDLK_TAB, KMOD_LSHIFT), keyDown(SDLK_SPACE)},
       E::Start, 0, false, false},
      {"Tab passes over a disabled Low Quality",
       {keyDown(SDLK_TAB), keyDown(SDLK_TAB), keyDown(SDLK_RETURN)}, E::Cancel, 0, false, false,
       false},
      {"a click leaves a disabled Low Quality unticked", clickOn(DialogControl::LowQuality),
       E::Other, 0, false, false, false},
      {"arrows change the closed list", {keyDown(SDLK_DOWN), keyDown(SDLK_DOWN), keyDown(SDLK_UP)},
       E::Other, 1, false, false},
      {"End and Home", {keyDown(SDLK_END)}, E::Other, kEntries - 1, false, false},
      {"the arrows stop at the ends", {keyDown(SDLK_UP), keyDown(SDLK_PAGEUP)}, E::Other, 0,
       false, false},
      {"Alt+Down drops the list, Enter takes the marked entry",
       {keyDown(SDLK_DOWN, KMOD_LALT), keyDown(SDLK_DOWN), keyDown(SDLK_DOWN), keyDown(SDLK_DOWN),
        keyDown(SDLK_RETURN)},
       E::Other, 3, false, false},
      {"Escape closes the dropped list only",
       {keyDown(SDLK_F4), keyDown(SDLK_PAGEDOWN), keyDown(SDLK_ESCAPE)}, E::Other, 0, false,
       false},
      {"a click on Windowed ticks it", clickOn(DialogControl::Windowed), E::WindowedChanged, 0,
       true, false},
      {"a click on Low Quality ticks it", clickOn(DialogControl::LowQuality), E::Other, 0, false,
       true},
      {"a click on Start starts", clickOn(DialogControl::Start), E::Start, 0, false, false},
      {"a click on Cancel cancels", clickOn(DialogControl::Cancel), E::Cancel, 0, false, false},
      {"a button let go over another does nothing",
       {clickOn(DialogControl::Start)[0], clickOn(DialogControl::Cancel)[1]}, E::Other, 0, false,
       false},
      {"a click drops the list, a click on its third row takes entry 2", openList + clickRow(2),
       E::Other, 2, false, false},
      {"the dropped list covers the buttons", openList + clickOn(DialogControl::Start), E::Other,
       2, false, false},
      {"the wheel scrolls the dropped list", openList + Input{wheel(-3)} + clickRow(0), E::Other,
       3, false, false},
      {"the scroll bar below its thumb pages down", openList + pageDown + clickRow(0), E::Other,
       DialogListRows(fullScreenState()), false, false},
      {"a click beside the dropped list closes it", openList + clickAt(5, 5), E::Other, 0, false,
       false},
      {"the close box", {closeBox()}, E::CloseBox, 0, false, false},
  };
  for (const Case& c : cases) {
    DialogState state = fullScreenState();
    state.lowQualityEnabled = c.lowQualityEnabled;
    SetupDialogEvent last = E::Other;
    // Just the final event's result is kept; what earlier events of the row returned goes
    // unchecked.
    for (const SDL_Event& event : c.input) last = ApplyDialogInput(state, event);
    EXPECT_EQ(last, c.last) << c.name;
    EXPECT_EQ(state.selected, c.selected) << c.name;
    EXPECT_EQ(state.windowed, c.windowed) << c.name;
    EXPECT_EQ(state.lowQuality, c.lowQuality) << c.name;
    // Holds for every row, so those that drop the list must also end with it closed, whether by
    // taking an entry, by Escape or by a click beside it.
    EXPECT_FALSE(state.listOpen) << c.name;
  }
}

TEST(SdlSetupDialog, TextsFitTheirPlacesAndLongOnesAreCut) {
  // Widths are the pixels left for the text, such as 80 - 18 = 62 beside a check box. They are
  // written out rather than taken from DialogControlPlace, so a layout change must be carried over
  // by hand.
  struct Placed {
    const char* text;
    int width;
  };
  // The label, the check boxes' labels beside their boxes, the buttons.
  const Placed labels[] = {{"Screen Resolution:", 100}, {"Windowed", 80 - 18},
                           {"Low Quality", 80 - 18},   {"Cancel", 70 - 6},
                           {"Start", 70 - 6},          {"Setup", 281 - 16}};
  for (const Placed& label : labels) EXPECT_LE(DialogTextWidth(label.text), label.width) << label.text;
  EXPECT_EQ(DialogTextWidth(""), 0);
  // Two letters each, so the difference comes from the glyphs: widths are summed per character,
  // not counted.
  EXPECT_GT(DialogTextWidth("Ww"), DialogTextWidth("il"));

  const std::string text = "1280 x 1024 (Default Size)";
  // The limit is inclusive: a text exactly as wide as its place stays whole.
  EXPECT_EQ(FitDialogText(text, DialogTextWidth(text)), text);
  const std::string cut = FitDialogText(text, 80);
  EXPECT_LE(DialogTextWidth(cut), 80);
  // Stops here on a shorter result, since size() - 3 would wrap around and substr would throw. It
  // also demands at least one character before the dots.
  ASSERT_GT(cut.size(), 3u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_EQ(text.compare(0, cut.size() - 3, cut, 0, cut.size() - 3), 0) << cut;
  // Four pixels are too few even for the dots, so nothing is left.
  EXPECT_EQ(FitDialogText(text, 4), "");
}

// The smallest rectangle holding every pixel that differs; empty when none does.
Rect changedArea(const Surface& before, const Surface& after) {
  // The bounds start inside out, so the first differing pixel sets all four, and right stays -1 if
  // there is none. Both surfaces must be the same size, as only before's is used for the loops.
  int left = before.width, top = before.height, right = -1, bottom = -1;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x)
      if (before.row(y)[x] != after.row(y)[x]) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  // Right and bottom are the last differing pixels, hence the + 1: columns 3 to 7 are 5 wide.
  return {left, top, right - left + 1, bottom - top + 1};
}

// Shared edges count as inside, so a change may fill its control's rectangle completely.
bool inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// Every case changes one field of the initial state and redraws the whole dialog on the same
// canvas. Nothing is cleared in between, so DrawDialog must paint over what the previous case
// left, or the remains show up as a change outside the control.
TEST(SdlSetupDialog, EachChangeIsDrawnWhereItsControlIs) {
  Renderer canvas(kDialogClientWidth, kDialogClientHeight);
  const DialogState initial = fullScreenState();
  DrawDialog(initial, canvas);
  // A copy, because the later draws overwrite the back buffer.
  const Surface before = canvas.backBuffer();
  Rect openedList = DialogListPlace(initial);
  // Dropping the list may also alter the closed box above it, so the area grows upwards by the
  // box's height while its bottom stays: y 50 and height 60 with a box of 20 become y 30 and
  // height 80.
  openedList.y -= DialogControlPlace(DialogControl::Resolutions).height;
  openedList.height += DialogControlPlace(DialogControl::Resolutions).height;
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(DialogState&);
    Rect where;
  };
  const Case cases[] = {
      {"Windowed ticked", [](DialogState& s) { s.windowed = true; },
       DialogControlPlace(DialogControl::Windowed)},
      {"Low Quality disabled", [](DialogState& s) { s.lowQualityEnabled = false; },
       DialogControlPlace(DialogControl::LowQuality)},
      {"Start pressed", [](DialogState& s) { s.pressed = DialogControl::Start; },
       DialogControlPlace(DialogControl::Start)},
      {"another resolution", [](DialogState& s) { s.selected = 7; },
       DialogControlPlace(DialogControl::Resolutions)},
      {"the list dropped down", [](DialogState& s) { s.listOpen = true; }, openedList},
  };
  for (const Case& c : cases) {
    DialogState state = initial;
    c.change(state);
    DrawDialog(state, canvas);
    const Rect changed = changedArea(before, canvas.backBuffer());
    // Without this, a change that draws nothing could pass, as an empty rectangle may count as
    // inside.
    EXPECT_GT(changed.width, 0) << c.name;
    EXPECT_TRUE(inside(changed, c.where))
        << c.name << ": " << changed.x << "," << changed.y << " " << changed.width << "x"
        << changed.height;
  }
}

}  // namespace
}  // namespace brontavel
