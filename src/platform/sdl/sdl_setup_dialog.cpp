// The SDL-drawn setup dialog: its layout, its answers to the mouse and keys, its picture and
// its window.
#include "platform/sdl/sdl_setup_dialog.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/font8x16.h"
#include "platform/signals.h"

namespace brontavel {
namespace {

// Longest wait for input in waitEvent, so that a caller looping on it gets to the EndRequested
// test about ten times a second even when no events come.
constexpr uint32_t kSignalCheckMs = 100;

constexpr uint32_t kFace = 0xF0F0F0;
constexpr uint32_t kText = 0x1E1E1E;
constexpr uint32_t kDisabledText = 0xA0A0A0;
constexpr uint32_t kEtchDark = 0xA0A0A0;
constexpr uint32_t kEtchLight = 0xFFFFFF;
constexpr uint32_t kField = 0xFFFFFF;
constexpr uint32_t kBorder = 0x7A7A7A;
constexpr uint32_t kButtonFace = 0xE1E1E1;
constexpr uint32_t kButtonDown = 0xC4DDF2;
constexpr uint32_t kMarked = 0x3372C4;
constexpr uint32_t kMarkedText = 0xFFFFFF;
constexpr uint32_t kScrollTrack = 0xE6E6E6;
constexpr uint32_t kScrollThumb = 0xA6A6A6;

// Places are x, y, width and height in pixels from the window's top left corner.
constexpr Rect kFramePlace{10, 7, 281, 108};
constexpr Rect kLabelPlace{20, 33, 100, 20};  // of "Screen Resolution:"
constexpr int kFrameCaptionX = 18;
constexpr int kArrowWidth = 17;
constexpr int kCheckSize = 13;
constexpr int kCheckGap = 5;
constexpr int kRowHeight = kFontHeight;
constexpr int kScrollBarWidth = 10;
constexpr int kMinThumbHeight = 8;
constexpr int kSpaceWidth = 3;
// nextFocus and HitDialog cast the numbers 1 to this count to DialogControl, so the controls must
// keep consecutive values from 1, with NoControl outside that range.
constexpr int kControlCount = 5;  // Resolutions .. Start

int entryCount(const DialogState& state) { return static_cast<int>(state.resolutions.size()); }

// The right and bottom edges are outside: "Windowed" covers y 60 to 79 and "Low Quality" starts at
// 80, so no point belongs to both.
bool contains(const Rect& place, int x, int y) {
  return x >= place.x && y >= place.y && x < place.x + place.width && y < place.y + place.height;
}

// ---- Text: the built-in font set proportionally, so that the labels fit their places ----

struct GlyphInk {
  int first = 0;  // leftmost lit column of the cell
  int width = kSpaceWidth;
};

// Merges all rows of the glyph into one mask of the columns that are lit anywhere, bit 0x80 being
// the leftmost, then closes in from both sides. A mask of 0x3C gives first 2, last 5 and width 4.
GlyphInk glyphInk(char character) {
  const uint8_t* rows = GlyphRows(static_cast<unsigned char>(character));
  uint8_t columns = 0;
  for (int row = 0; row < kFontGlyphRows; ++row) columns |= rows[row];
  // A blank glyph gets the default width of a space. It must leave here, because the two loops
  // below stop only at a lit column.
  if (columns == 0) return {};
  GlyphInk ink;
  int last = kFontWidth - 1;
  while (!(columns & (0x80 >> ink.first))) ++ink.first;
  while (!(columns & (0x80 >> last))) --last;
  ink.width = last - ink.first + 1;
  return ink;
}

// Sets each character by its lit columns instead of its full cell. DialogTextWidth adds up the
// same steps, so the two must change together or centring and cutting go wrong.
void drawLabel(Renderer& canvas, int x, int y, std::string_view text, uint32_t colour) {
  for (const char& character : text) {
    const GlyphInk ink = glyphInk(character);
    // The cell starts left of x by its empty columns, which puts the first lit column exactly at
    // x.
    canvas.drawText(x - ink.first, y, std::string_view(&character, 1), colour, kNoBackColour);
    x += ink.width + 1;
  }
}

// ---- Layout ----

Rect listTrack(const DialogState& state) {
  // The track lies inside the list's one-pixel border, against its right side: a list at x 120 and
  // 160 wide has its track at x 269 to 278.
  const Rect list = DialogListPlace(state);
  return {list.x + list.width - 1 - kScrollBarWidth, list.y + 1, kScrollBarWidth,
          DialogListRows(state) * kRowHeight};
}

bool listScrolls(const DialogState& state) { return entryCount(state) > DialogListRows(state); }

// The thumb's height is to the track as the visible rows are to all entries, but at least
// kMinThumbHeight. Its offset shares the free track out over the hidden entries, so it touches the
// bottom at the last listTop. With a track of 96, 6 rows and 24 entries it is 24 high, and listTop
// 9 puts it 72 * 9 / 18 = 36 down.
Rect listThumb(const DialogState& state) {
  const Rect track = listTrack(state);
  const int count = entryCount(state);
  const int rows = DialogListRows(state);
  const int height = std::max(kMinThumbHeight, track.height * rows / std::max(count, 1));
  // At least 1, as it is a divisor and a list that shows all its entries hides none.
  const int hidden = std::max(count - rows, 1);
  return {track.x, track.y + (track.height - height) * state.listTop / hidden, track.width,
          height};
}

// ---- Changes to the controls ----

bool focusable(const DialogState& state, DialogControl control) {
  return control != DialogControl::NoControl &&
         (control != DialogControl::LowQuality || state.lowQualityEnabled);
}

// Walks the controls as a ring in the direction of step (1 or -1), passing over those that cannot
// take the focus. From 5, step 1 gives (4 + 1 + 5) % 5 + 1 = 1; from 1, step -1 gives 5. Adding
// kControlCount keeps the left side of % from going negative.
DialogControl nextFocus(const DialogState& state, int step) {
  int index = static_cast<int>(state.focus);
  for (int tried = 0; tried < kControlCount; ++tried) {
    index = (index - 1 + step + kControlCount) % kControlCount + 1;
    if (focusable(state, static_cast<DialogControl>(index)))
      return static_cast<DialogControl>(index);
  }
  return state.focus;
}

// Steps past either end stop at the first or last entry. An empty list is left alone, because
// clamp must not get an upper bound below its lower one.
void select(DialogState& state, int index) {
  if (!state.resolutions.empty()) state.selected = std::clamp(index, 0, entryCount(state) - 1);
}

// Moves only the view, not the mark; positive values go towards later entries. The last top is the
// one that still fills all rows.
void scrollList(DialogState& state, int by) {
  const int lastTop = std::max(entryCount(state) - DialogListRows(state), 0);
  state.listTop = std::clamp(state.listTop + by, 0, lastTop);
}

// Moves the mark and scrolls no further than needed to show it. With 6 rows and listTop 0, marking
// entry 8 makes listTop 3, so entries 3 to 8 show.
void markEntry(DialogState& state, int index) {
  state.listMark = std::clamp(index, 0, std::max(entryCount(state) - 1, 0));
  const int rows = DialogListRows(state);
  if (state.listMark < state.listTop) state.listTop = state.listMark;
  if (state.listMark >= state.listTop + rows) state.listTop = state.listMark - rows + 1;
  scrollList(state, 0);
}

// The mark starts on the current selection, or on the first entry when nothing is selected (-1).
// The selection itself stays until closeList takes the mark over.
void openList(DialogState& state) {
  if (state.resolutions.empty()) return;
  state.listOpen = true;
  markEntry(state, std::max(state.selected, 0));
}

// Pass true only while the list is open, since listMark is otherwise left over from its last use.
// With false it may be called at any time, as the loss of focus does.
void closeList(DialogState& state, bool takeMarked) {
  if (takeMarked) state.selected = state.listMark;
  state.listOpen = false;
}

// What a control does when worked, by Space or by letting the mouse button go over it. Only a
// change of "Windowed" and the two buttons are reported to the caller as events of their own.
SetupDialogEvent activate(DialogState& state, DialogControl control) {
  switch (control) {
    case DialogControl::Resolutions:
      openList(state);
      return SetupDialogEvent::Other;
    case DialogControl::Windowed:
      state.windowed = !state.windowed;
      return SetupDialogEvent::WindowedChanged;
    case DialogControl::LowQuality:
      // Space passes the focused control without asking focusable, so the flag is tested here too.
      if (state.lowQualityEnabled) state.lowQuality = !state.lowQuality;
      return SetupDialogEvent::Other;
    case DialogControl::Cancel:
      return SetupDialogEvent::Cancel;
    case DialogControl::Start:
      return SetupDialogEvent::Start;
    case DialogControl::NoControl:
      break;
  }
  return SetupDialogEvent::Other;
}

// Up, Down, Page Up, Page Down, Home and End as a step from index; 0 for other keys.
int listStep(SDL_Keycode key, int index, int rows, int count) {
  switch (key) {
    case SDLK_UP: return -1;
    case SDLK_DOWN: return 1;
    // A page may lead past the ends; the callers clamp the result through markEntry or select.
    case SDLK_PAGEUP: return -rows;
    case SDLK_PAGEDOWN: return rows;
    case SDLK_HOME: return -index;
    // Lands on the last entry: from index 4 of 20 the step is 15, giving 19.
    case SDLK_END: return count - 1 - index;
    default: return 0;
  }
}

// An open list takes every key for itself, so Escape then closes the list and leaves the dialog
// running. Only with the list closed do keys reach the focus, the buttons and the selection.
SetupDialogEvent applyKey(DialogState& state, const SDL_Keysym& keysym) {
  const SDL_Keycode key = keysym.sym;
  const bool shift = (keysym.mod & KMOD_SHIFT) != 0;
  const bool alt = (keysym.mod & KMOD_ALT) != 0;
  const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
  const int rows = DialogListRows(state);
  if (state.listOpen) {
    if (key == SDLK_ESCAPE) closeList(state, false);
    if (enter || key == SDLK_SPACE || key == SDLK_F4 || (alt && key == SDLK_UP))
      closeList(state, true);
    if (key == SDLK_TAB) {
      closeList(state, true);
      state.focus = nextFocus(state, shift ? -1 : 1);
    }
    // Tested again because the keys above may just have closed the list. A key without a step
    // still passes through markEntry, which brings the mark back into view if the wheel had
    // scrolled it away.
    if (state.listOpen && !alt)
      markEntry(state, state.listMark + listStep(key, state.listMark, rows, entryCount(state)));
    return SetupDialogEvent::Other;
  }
  // Tab runs on through the tests below without further effect, even when the focus has just
  // reached the resolutions, because listStep gives 0 for it.
  if (key == SDLK_TAB) state.focus = nextFocus(state, shift ? -1 : 1);
  if (key == SDLK_ESCAPE) return SetupDialogEvent::Cancel;
  // Enter works the button with the focus, and "Start" from anywhere else.
  if (enter) return state.focus == DialogControl::Cancel ? SetupDialogEvent::Cancel
                                                          : SetupDialogEvent::Start;
  if (key == SDLK_SPACE) return activate(state, state.focus);
  if (state.focus == DialogControl::Resolutions) {
    // Alt+Down has to be caught before the plain steps, or it would select the next entry instead
    // of opening the list.
    if (key == SDLK_F4 || (alt && key == SDLK_DOWN)) {
      openList(state);
    } else {
      // With the list closed the keys change the selection directly, and no selection counts as
      // entry 0.
      const int from = std::max(state.selected, 0);
      const int step = key == SDLK_LEFT    ? -1
                       : key == SDLK_RIGHT ? 1
                                           : listStep(key, from, rows, entryCount(state));
      if (step != 0) select(state, from + step);
    }
    return SetupDialogEvent::Other;
  }
  // Reached only when the focus is not on the resolutions, where the arrows choose an entry
  // instead.
  if (key == SDLK_UP || key == SDLK_LEFT) state.focus = nextFocus(state, -1);
  if (key == SDLK_DOWN || key == SDLK_RIGHT) state.focus = nextFocus(state, 1);
  return SetupDialogEvent::Other;
}

// While the list is open, the controls under and beside it do not react to the click. Otherwise a
// press only sets the focus and remembers the control; the work waits for applyButtonUp.
SetupDialogEvent applyButtonDown(DialogState& state, int x, int y) {
  const DialogHit hit = HitDialog(state, x, y);
  if (state.listOpen) {
    // A click beside the open list only closes it, as on any drop-down list.
    if (!hit.onList)
      closeList(state, false);
    else if (hit.page != 0)
      scrollList(state, hit.page * DialogListRows(state));
    else if (hit.entry >= 0) {
      // The clicked entry becomes the mark first, since closeList selects whatever is marked.
      state.listMark = hit.entry;
      closeList(state, true);
    }
    return SetupDialogEvent::Other;
  }
  // The list opens on the press itself and pressed is not set, so letting the button go does
  // nothing more.
  if (hit.control == DialogControl::Resolutions) {
    state.focus = DialogControl::Resolutions;
    openList(state);
  } else if (focusable(state, hit.control)) {
    state.focus = hit.control;
    state.pressed = hit.control;
  }
  return SetupDialogEvent::Other;
}

// A check box or button works when the button is let go over the control it went down on.
SetupDialogEvent applyButtonUp(DialogState& state, int x, int y) {
  const DialogControl pressed = state.pressed;
  // Cleared before the hit is judged, so the control is drawn released again even when the button
  // is let go elsewhere, which abandons the click.
  state.pressed = DialogControl::NoControl;
  if (pressed == DialogControl::NoControl || HitDialog(state, x, y).control != pressed)
    return SetupDialogEvent::Other;
  return activate(state, pressed);
}

// ---- Drawing ----

void drawDotted(Renderer& canvas, const Rect& place, uint32_t colour) {
  // Both are the last pixels inside the place, so the dots stay within it.
  const int right = place.x + place.width - 1, bottom = place.y + place.height - 1;
  for (int x = place.x; x <= right; x += 2) {
    canvas.plot(x, place.y, colour);
    canvas.plot(x, bottom, colour);
  }
  for (int y = place.y; y <= bottom; y += 2) {
    canvas.plot(place.x, y, colour);
    canvas.plot(right, y, colour);
  }
}

// The etched look comes from a light box shifted one pixel right and down, with the dark box drawn
// over it. The top line runs at half the caption's height.
void drawFrame(Renderer& canvas) {
  const Rect& frame = kFramePlace;
  const int lineY = frame.y + kFontHeight / 2;
  const int height = frame.y + frame.height - lineY;
  canvas.drawBox(frame.x + 1, lineY + 1, frame.width - 1, height - 1, kEtchLight, false);
  canvas.drawBox(frame.x, lineY, frame.width - 1, height - 1, kEtchDark, false);
  const char* caption = "Setup";
  // Wipes the line behind the caption, with two pixels to spare on each side, so it must come
  // after the boxes and before the text.
  canvas.drawBox(kFrameCaptionX - 2, frame.y, DialogTextWidth(caption) + 4, kFontHeight, kFace,
                 true);
  drawLabel(canvas, kFrameCaptionX, frame.y, caption, kText);
}

void drawResolutionBox(const DialogState& state, Renderer& canvas) {
  const Rect box = DialogControlPlace(DialogControl::Resolutions);
  canvas.drawBox(box.x, box.y, box.width, box.height, kField, true);
  canvas.drawBox(box.x, box.y, box.width, box.height, kBorder, false);
  const int arrowX = box.x + box.width - kArrowWidth;
  canvas.drawBox(arrowX, box.y + 1, kArrowWidth - 1, box.height - 2, kButtonFace, true);
  // Separates the arrow's button from the text. For the box at x 120, 160 wide, it stands at x
  // 263.
  canvas.drawLine(arrowX, box.y + 1, arrowX, box.y + box.height - 1, kBorder);
  const int centreX = arrowX + kArrowWidth / 2, centreY = box.y + box.height / 2;
  // The arrow is four lines, each starting and ending one pixel further in than the line above,
  // which makes a triangle pointing down.
  for (int row = 0; row < 4; ++row)
    canvas.drawLine(centreX - 3 + row, centreY - 2 + row, centreX + 4 - row, centreY - 2 + row,
                    kText);
  const Rect textArea{box.x + 2, box.y + 2, arrowX - box.x - 4, box.height - 4};
  // A selection of -1 leaves the box blank.
  if (state.selected >= 0 && state.selected < entryCount(state))
    drawLabel(canvas, textArea.x + 2, box.y + (box.height - kFontHeight) / 2,
              FitDialogText(state.resolutions[state.selected], textArea.width - 4), kText);
  // With the list open the marked row shows where the keys act, so the dots are left out.
  if (state.focus == DialogControl::Resolutions && !state.listOpen)
    drawDotted(canvas, textArea, kText);
}

void drawCheckBox(const DialogState& state, Renderer& canvas, DialogControl control,
                  const char* label, bool ticked, bool enabled) {
  const Rect place = DialogControlPlace(control);
  const int boxY = place.y + (place.height - kCheckSize) / 2;
  const bool down = state.pressed == control;
  canvas.drawBox(place.x, boxY, kCheckSize, kCheckSize,
                 down ? kButtonDown : enabled ? kField : kFace, true);
  canvas.drawBox(place.x, boxY, kCheckSize, kCheckSize, enabled ? kBorder : kEtchDark, false);
  const uint32_t ink = enabled ? kText : kDisabledText;
  // The tick is a short stroke down and a longer one up, drawn twice one pixel apart to make it
  // thicker.
  if (ticked)
    for (int thickness = 0; thickness < 2; ++thickness) {
      const int y = boxY + thickness;
      canvas.drawLine(place.x + 3, y + 5, place.x + 5, y + 7, ink);
      canvas.drawLine(place.x + 5, y + 7, place.x + 10, y + 2, ink);
    }
  const int labelX = place.x + kCheckSize + kCheckGap;
  const int labelY = place.y + (place.height - kFontHeight) / 2;
  drawLabel(canvas, labelX, labelY, label, ink);
  if (state.focus == control)
    drawDotted(canvas, {labelX - 2, labelY, DialogTextWidth(label) + 4, kFontHeight}, kText);
}

void drawButton(const DialogState& state, Renderer& canvas, DialogControl control,
                const char* label) {
  const Rect place = DialogControlPlace(control);
  canvas.drawBox(place.x, place.y, place.width, place.height,
                 state.pressed == control ? kButtonDown : kButtonFace, true);
  canvas.drawBox(place.x, place.y, place.width, place.height, kBorder, false);
  drawLabel(canvas, place.x + (place.width - DialogTextWidth(label)) / 2,
            place.y + (place.height - kFontHeight) / 2, label, kText);
  if (state.focus == control)
    drawDotted(canvas, {place.x + 3, place.y + 3, place.width - 6, place.height - 6}, kText);
}

void drawList(const DialogState& state, Renderer& canvas) {
  const Rect list = DialogListPlace(state);
  canvas.drawBox(list.x, list.y, list.width, list.height, kField, true);
  canvas.drawBox(list.x, list.y, list.width, list.height, kText, false);
  // Rows lose the two border pixels, and the scroll bar's width only if there is one: 158 pixels
  // of 160, or 148 with the bar.
  const int rowWidth = list.width - 2 - (listScrolls(state) ? kScrollBarWidth : 0);
  const int rows = DialogListRows(state);
  for (int row = 0; row < rows && state.listTop + row < entryCount(state); ++row) {
    const int entry = state.listTop + row;
    const int y = list.y + 1 + row * kRowHeight;
    const bool marked = entry == state.listMark;
    if (marked) canvas.drawBox(list.x + 1, y, rowWidth, kRowHeight, kMarked, true);
    // The text starts three pixels into the row, and the 6 taken off keep as many free at its
    // right end.
    drawLabel(canvas, list.x + 4, y, FitDialogText(state.resolutions[entry], rowWidth - 6),
              marked ? kMarkedText : kText);
  }
  if (!listScrolls(state)) return;
  const Rect track = listTrack(state), thumb = listThumb(state);
  canvas.drawBox(track.x, track.y, track.width, track.height, kScrollTrack, true);
  canvas.drawBox(thumb.x + 1, thumb.y, thumb.width - 2, thumb.height, kScrollThumb, true);
}

// The window an event belongs to; 0 for events of no window (keys while no window has the
// keyboard focus come so).
Uint32 eventWindow(const SDL_Event& event) {
  // SDL_Event is a union, so the window has to be read from the member that matches the type.
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    case SDL_WINDOWEVENT: return event.window.windowID;
    default: return 0;
  }
}

}  // namespace

// Drawing and hit testing both take their places from here, so moving a control here moves its
// clickable area too.
Rect DialogControlPlace(DialogControl control) {
  switch (control) {
    case DialogControl::Resolutions: return {120, 30, 160, 22};
    case DialogControl::Windowed: return {20, 60, 80, 20};
    case DialogControl::LowQuality: return {20, 80, 80, 20};
    case DialogControl::Cancel: return {120, 75, 70, 22};
    case DialogControl::Start: return {208, 75, 70, 22};
    case DialogControl::NoControl: break;
  }
  return {};
}

// As many rows as there are entries, limited by the room between the box and the window's lower
// edge, since the list is drawn inside the dialog's own window. An empty list still counts one
// row. The window must leave room for at least one, as clamp needs its bounds in order.
int DialogListRows(const DialogState& state) {
  const Rect box = DialogControlPlace(DialogControl::Resolutions);
  const int room = (kDialogClientHeight - (box.y + box.height) - 2) / kRowHeight;
  return std::clamp(entryCount(state), 1, room);
}

// Hangs directly below the box; the extra 2 are the border lines above and below the rows.
Rect DialogListPlace(const DialogState& state) {
  const Rect box = DialogControlPlace(DialogControl::Resolutions);
  return {box.x, box.y + box.height, box.width, DialogListRows(state) * kRowHeight + 2};
}

// The open list is tested first because it covers the controls below it. A disabled "Low Quality"
// is still reported; callers that care ask focusable.
DialogHit HitDialog(const DialogState& state, int x, int y) {
  DialogHit hit;
  if (state.listOpen && contains(DialogListPlace(state), x, y)) {
    hit.onList = true;
    const Rect thumb = listThumb(state);
    if (listScrolls(state) && x >= thumb.x) {
      // Above the thumb means a page back, below it a page on, and on the thumb itself nothing.
      hit.page = y < thumb.y ? -1 : y >= thumb.y + thumb.height ? 1 : 0;
      return hit;
    }
    // The 1 is the top border. With the list at y 52 and rows of 16, y 85 gives 32 / 16 = row 2.
    // The bottom border comes out as one row too many and is refused below.
    const int row = (y - DialogListPlace(state).y - 1) / kRowHeight;
    const int entry = state.listTop + row;
    if (row >= 0 && row < DialogListRows(state) && entry < entryCount(state)) hit.entry = entry;
    return hit;
  }
  for (int index = 1; index <= kControlCount; ++index) {
    const auto control = static_cast<DialogControl>(index);
    if (contains(DialogControlPlace(control), x, y)) hit.control = control;
  }
  return hit;
}

// Works on the state alone and touches no window; the new look appears when the dialog is next
// drawn. The result tells the caller what happened, with Other for everything it need not act on.
SetupDialogEvent ApplyDialogInput(DialogState& state, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      return SetupDialogEvent::CloseBox;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return SetupDialogEvent::CloseBox;
      // The list closes without taking the mark, so switching to another window does not change
      // the selection.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) closeList(state, false);
      return SetupDialogEvent::Other;
    case SDL_KEYDOWN:
      return applyKey(state, event.key.keysym);
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button != SDL_BUTTON_LEFT) return SetupDialogEvent::Other;
      return applyButtonDown(state, event.button.x, event.button.y);
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT) return SetupDialogEvent::Other;
      return applyButtonUp(state, event.button.x, event.button.y);
    case SDL_MOUSEMOTION:
      if (state.listOpen) {
        const DialogHit hit = HitDialog(state, event.motion.x, event.motion.y);
        // Set directly, without markEntry, because an entry under the pointer is already in view.
        // Off the entries the last mark stays.
        if (hit.entry >= 0) state.listMark = hit.entry;
      }
      return SetupDialogEvent::Other;
    case SDL_MOUSEWHEEL:
      if (state.listOpen) {
        // SDL counts turns away from the user as positive, which must move the list up, hence the
        // minus. A flipped wheel reports the opposite sign already.
        const int notches =
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? event.wheel.y : -event.wheel.y;
        scrollList(state, notches);
      }
      return SetupDialogEvent::Other;
    default:
      return SetupDialogEvent::Other;
  }
}

int DialogTextWidth(std::string_view text) {
  int width = 0;
  for (const char character : text) width += glyphInk(character).width + 1;
  // The last character needs no gap after it, and the empty text would otherwise come out as -1.
  return std::max(width - 1, 0);
}

std::string FitDialogText(const std::string& text, int width) {
  if (DialogTextWidth(text) <= width) return text;
  // Tries ever shorter beginnings down to none, where the dots stand alone. The test comes before
  // the decrement, so the unsigned count ends the loop at 0.
  for (size_t kept = text.size(); kept-- > 0;) {
    std::string cut = text.substr(0, kept);
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    // Blanks were dropped first, so "AB CD" cut after three characters reads "AB..." and not "AB
    // ...".
    cut += "...";
    if (DialogTextWidth(cut) <= width) return cut;
  }
  return "";
}

// Paints the whole dialog anew each time, so nothing of the previous picture has to be erased
// piece by piece. If drawing cannot begin, the canvas is left as it was.
void DrawDialog(const DialogState& state, Renderer& canvas) {
  if (!canvas.beginDrawing(kBackBuffer)) return;
  canvas.drawBox(0, 0, kDialogClientWidth, kDialogClientHeight, kFace, true);
  drawFrame(canvas);
  // A label's text sits at the top of its place, level with the text in the list beside it.
  drawLabel(canvas, kLabelPlace.x, kLabelPlace.y, "Screen Resolution:", kText);
  drawResolutionBox(state, canvas);
  drawCheckBox(state, canvas, DialogControl::Windowed, "Windowed", state.windowed, true);
  drawCheckBox(state, canvas, DialogControl::LowQuality, "Low Quality", state.lowQuality,
               state.lowQualityEnabled);
  drawButton(state, canvas, DialogControl::Cancel, "Cancel");
  drawButton(state, canvas, DialogControl::Start, "Start");
  // Drawn last because it covers the controls below the box.
  if (state.listOpen) drawList(state, canvas);
  canvas.endDrawing();
}

SdlSetupDialog::~SdlSetupDialog() { close(); }

bool SdlSetupDialog::open(const std::string& title, const std::vector<std::string>& resolutions) {
  // A dialog already open is left untouched, and SDL's video part must have been started before.
  if (window_ || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
  // A tool window: small caption, no taskbar button; it cannot be resized.
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kDialogClientWidth, kDialogClientHeight,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_UTILITY | SDL_WINDOW_SKIP_TASKBAR);
  // Shown through a renderer as the demo is: with the backend's framebuffer settings Wayland
  // gives a window no surface of its own.
  presenter_ = window_ ? SDL_CreateRenderer(window_, -1, 0) : nullptr;
  // Second try with SDL's software renderer when the default choice gives none.
  if (window_ && !presenter_) presenter_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  picture_ = presenter_ ? SDL_CreateTexture(presenter_, SDL_PIXELFORMAT_RGB888,
                                            SDL_TEXTUREACCESS_STREAMING, kDialogClientWidth,
                                            kDialogClientHeight)
                        : nullptr;
  // Each step is skipped when the one before failed, so this one test covers window, renderer and
  // texture, and close frees whatever was made.
  if (!picture_) {
    close();
    return false;
  }
  canvas_ = std::make_unique<Renderer>(kDialogClientWidth, kDialogClientHeight);
  // Choices from an earlier opening are dropped, so a selection has to be set after open, not
  // before.
  state_ = {};
  state_.resolutions = resolutions;
  // The window was created hidden and appears only now that everything needed to draw it exists.
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  show();
  return true;
}

// An index outside the list means no selection, stored as -1.
void SdlSetupDialog::selectResolution(int index) {
  state_.selected = index >= 0 && index < entryCount(state_) ? index : -1;
}

// Handles at most one event per call, so the caller has to loop. Drawing comes before the wait,
// which shows the effect of the previous event and of changes made between calls.
SetupDialogEvent SdlSetupDialog::waitEvent() {
  // An end signal closes the dialog as its close box does.
  if (!window_ || EndRequested()) return SetupDialogEvent::CloseBox;
  show();
  SDL_Event event;
  if (!SDL_WaitEventTimeout(&event, kSignalCheckMs)) return SetupDialogEvent::Other;
  const Uint32 owner = eventWindow(event);
  // Events of other windows are taken off the queue and dropped; those without a window go
  // through.
  if (owner != 0 && owner != SDL_GetWindowID(window_)) return SetupDialogEvent::Other;
  return ApplyDialogInput(state_, event);
}

// The texture goes before its renderer and the renderer before its window, since SDL frees a
// renderer's textures along with it. Clearing the pointers lets close run again, as the destructor
// does, and lets open start afresh.
void SdlSetupDialog::close() {
  if (picture_) SDL_DestroyTexture(picture_);
  if (presenter_) SDL_DestroyRenderer(presenter_);
  if (window_) SDL_DestroyWindow(window_);
  picture_ = nullptr;
  presenter_ = nullptr;
  window_ = nullptr;
  canvas_.reset();
}

// Needs the canvas, texture and renderer, so it may run only between a successful setup in open
// and close.
void SdlSetupDialog::show() {
  DrawDialog(state_, *canvas_);
  const Surface& picture = canvas_->backBuffer();
  // The last argument is the length of a row in bytes, at four bytes a pixel as the texture's
  // format has it.
  SDL_UpdateTexture(picture_, nullptr, picture.pixels.data(), picture.width * 4);
  SDL_RenderCopy(presenter_, picture_, nullptr, nullptr);
  SDL_RenderPresent(presenter_);
}

}  // namespace brontavel
