// The one table of every slot's fields: key, payload offset, kind, width, meaning and the
// values the player can use. The player's readers name fields from it (core/slot_fields.h),
// the demo editor packs, checks, dumps and documents demos by walking it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "core/slot_field.h"
#include "core/slot_notes.h"
#include "core/slots.h"

namespace brontavel {

// What a data field must hold; the editor checks it before storing an asset.
enum class DataContent : uint8_t {
  // The default, which fields of the other kinds carry as well, since content says something about
  // data fields alone.
  Any,
  Picture,             // BMP, PNG, JPEG or GIF
  PictureUnlessMovie,  // a picture unless the slot's movie switch is on
  Module,              // a music module the player library reads, or a music pack
  DescriptionText,     // a 3D object's points and faces as text
  PlayerLibrary,       // DLL image exporting VELQ_Play and VELQ_Stop
  SpectrumLibrary,     // DLL image exporting VELQ_GetFFT
};

// The player maps library images where they lie: those fields never hold a packed block.
constexpr bool MayBePacked(DataContent content) {
  // Only the two library kinds are excluded, so a new DataContent value counts as packable until
  // it is named here. A new kind of image that is mapped in place must be added to this test.
  return content != DataContent::PlayerLibrary && content != DataContent::SpectrumLibrary;
}

// Inclusive bounds of the integers a field may hold.
struct ValueRange {
  // Both bounds are 64 bits wide, so the full int32 range and the unsigned colour limit fit
  // without overflow or sign trouble.
  int64_t min;
  int64_t max;
  // Where the player would take any value, a bound chosen here that every sane demo fits in,
  // so that a slip of the keyboard is refused instead of played; the format page marks it.
  bool chosen = false;
  // The comparison is memberwise and includes chosen: Chosen(0, 255) and kOpacity have the same
  // bounds but do not compare equal.
  constexpr bool operator==(const ValueRange&) const = default;
};
// Marks a bound as picked for sanity. A plain ValueRange{0, 2} instead leaves chosen false, so the
// two kinds of limit can be told apart later.
constexpr ValueRange Chosen(int64_t min, int64_t max) { return {min, max, true}; }
// The default range of a field. It refuses no 32-bit value, which is why switches, lengths and
// plain integers can leave the range out.
inline constexpr ValueRange kAnyInt32{std::numeric_limits<int32_t>::min(),
                                      std::numeric_limits<int32_t>::max()};
// The largest value is white: 255 + 255*256 + 255*65536 = 16777215 = 0xFFFFFF. A lower bound of 0
// keeps out the negative values that some colour fields treat as a command.
inline constexpr ValueRange kRgb{0, 0xFFFFFF};
// A colour whose negative values mean something of their own (off, random, a picture).
inline constexpr ValueRange kRgbOrNegative{std::numeric_limits<int32_t>::min(), 0xFFFFFF};

// An aggregate that the row helpers below fill by position, so moving or inserting a member shifts
// what their braces set. The text members are views: they must refer to string literals or other
// storage that outlives the tables.
struct SlotField {
  std::string_view key;  // the TOML key, snake_case
  uint32_t offset;       // payload offset, or offset inside one record of an array
  FieldKind kind;
  uint32_t width;  // bytes; a data field of width 0 runs to the end of its slot or record
  std::string_view meaning;  // one line: what it does, its unit, its special values
  ValueRange range = kAnyInt32;
  DataContent content = DataContent::Any;
  std::string_view lengthKey = {};  // data fields: the Int32 field holding the asset's length
  std::string_view oldKey = {};     // an earlier spelling that demo files may still use
  std::string_view notes = {};      // Markdown the format page prints below the slot's table

  // Returns a changed copy, so it can be chained onto a row helper inside a constexpr table:
  // flag("logo_enabled", ...).was("logoEnabled") keeps the new key and records the old one beside
  // it.
  constexpr SlotField was(std::string_view earlier) const {
    SlotField field = *this;
    field.oldKey = earlier;
    return field;
  }
  // Works on a copy like was(), so both can be chained on one row in either order.
  constexpr SlotField noted(std::string_view text) const {
    SlotField field = *this;
    field.notes = text;
    return field;
  }
  // Accepts the current or the earlier spelling. The empty check matters because most rows have no
  // oldKey: without it an empty name would match each of them.
  constexpr bool named(std::string_view name) const {
    return name == key || (!oldKey.empty() && name == oldKey);
  }
};

// Equal records back to back: TOML gives them as an array of tables, the i-th is record i.
struct SlotArray {
  // The key names the whole array; the keys of the fields inside a record are separate and are
  // looked up in fields.
  std::string_view key;
  // Payload offset of record 0. The offsets in fields count from the start of a record, so a
  // field's place is this offset + record * stride + its own offset.
  uint32_t offset;
  // Bytes from one record to the next. The fields of a record must end within it, or they would
  // overlap the following record.
  uint32_t stride;
  // Valid record numbers are 0 to count - 1.
  uint32_t count;
  std::span<const SlotField> fields;
  std::string_view meaning;
};

// Describes one slot as top-level fields, an array of records, or both; either span may be empty.
// The spans point at the static tables in slot_rows and copy nothing.
struct SlotLayout {
  SlotId id;
  std::string_view meaning;
  std::span<const SlotField> fields;
  std::span<const SlotArray> arrays;
};

namespace slot_rows {

using K = FieldKind;
using C = DataContent;

// Four bytes wide, matching Int32. A row that gives no range accepts any 32-bit value, so a field
// with a limited set of values needs its range spelled out.
constexpr SlotField integer(std::string_view key, uint32_t offset, std::string_view meaning,
                            ValueRange range = kAnyInt32) {
  return {key, offset, K::Int32, 4, meaning, range};
}
// Takes no range: the member stays kAnyInt32, which places no useful limit on a float. Any limit
// or special value of a real field is told in its meaning text alone.
constexpr SlotField real(std::string_view key, uint32_t offset, std::string_view meaning) {
  return {key, offset, K::Float, 4, meaning};
}
// Defaults to kRgb, which excludes negatives. Rows whose negative values carry a meaning, such as
// -1 for a random colour, have to pass a wider range.
constexpr SlotField colour(std::string_view key, uint32_t offset, std::string_view meaning,
                           ValueRange range = kRgb) {
  return {key, offset, K::Colour, 4, meaning, range};
}
// A switch fills four bytes like an integer and keeps kAnyInt32, because any non-zero value counts
// as on, not just 1.
constexpr SlotField flag(std::string_view key, uint32_t offset, std::string_view meaning) {
  return {key, offset, K::Switch, 4, meaning};
}
// The width includes the terminating NUL, so a width of 20 leaves room for 19 characters.
constexpr SlotField text(std::string_view key, uint32_t offset, uint32_t width,
                         std::string_view meaning) {
  return {key, offset, K::Text, width, meaning};
}
// Data fields have no value range, but kAnyInt32 must be written out here because the braces fill
// members in order and content and lengthKey come after range. A width of 0 lets the field run to
// the end of its slot or record.
constexpr SlotField data(std::string_view key, uint32_t offset, uint32_t width,
                         DataContent content, std::string_view meaning,
                         std::string_view lengthKey = {}) {
  return {key, offset, K::Data, width, meaning, kAnyInt32, content, lengthKey};
}

// Twenty-five switches of four bytes, at offsets 0 to 96 without gaps. Their order is not the
// drawing order: the layer type in the text is the number that the schedule entries of kRgiEntry
// use. Music, skin, fade and function keys have no layer type, which leaves 21 types, 0 to 20.
inline constexpr SlotField kDat[] = {
    flag("starfield_enabled", 0, "starfield [velqsta], layer type 3").was("starfieldEnabled"),
    flag("sine_scroller1_enabled", 4, "first sine scroller [velqsin] block 0, layer type 11")
        .was("sineScroller1Enabled"),
    flag("sine_scroller2_enabled", 8, "second sine scroller [velqsin] block 1, layer type 12")
        .was("sineScroller2Enabled"),
    flag("border_bars_enabled", 12, "border bars [velqras], layer type 4")
        .was("borderBarsEnabled"),
    flag("moving_bars_enabled", 16, "moving bars [velqcop], layer type 2")
        .was("movingBarsEnabled"),
    flag("copper_enabled", 20, "copper background [velqcop], layer type 0").was("copperEnabled"),
    flag("music_enabled", 24, "music [velqmus] played by the library [velqmdl]")
        .was("musicEnabled"),
    flag("logo_enabled", 28, "logo [velqlg0], layer type 9; also its show state while running")
        .was("logoEnabled"),
    flag("background_enabled", 32, "background picture [velqbak], layer type 1")
        .was("backgroundEnabled"),
    flag("text_scrollers_enabled", 36, "text scrollers [velqtxt], layer type 10")
        .was("textScrollersEnabled"),
    flag("bobs_enabled", 40, "3D bobs [velq3do] [velq3db], layer type 8").was("bobsEnabled"),
    flag("text_pages_enabled", 44, "text pages [velqpge], layer type 13")
        .was("textPagesEnabled"),
    flag("dot_object_enabled", 48, "dot object [velqt3d], layer type 5").was("dotObjectEnabled"),
    flag("vector_object_enabled", 52, "vector object [velqvec], layer type 6")
        .was("vectorObjectEnabled"),
    flag("bouncing_sprites_enabled", 56,
         "bouncing sprites [velqfbb], layer type 7; also their show state while running")
        .was("bouncingSpritesEnabled"),
    flag("mask_enabled", 60, "mask [velqmsk], layer type 14").was("maskEnabled"),
    flag("spectrum_display", 64, "spectrum analyser [velqspc], layer type 15")
        .was("spectrumDisplay"),
    flag("skin_enabled", 68, "window skin [velqskw] around a window").was("skinEnabled"),
    flag("fade_enabled", 72, "fade from and to black at the start, each start-over and the exit")
        .was("fadeEnabled"),
    flag("textured_object_enabled", 76, "textured object [velqr3d], layer type 16")
        .was("texturedObjectEnabled"),
    flag("function_keys", 80, "F1..F10 switch music tracks [velqkey] and page lines")
        .was("functionKeys"),
    flag("reflection_enabled", 84, "reflection [velqcop] REF block, layer type 17")
        .was("reflectionEnabled"),
    flag("lens_enabled", 88, "magnifying lens [velqfgl], layer type 19").was("lensEnabled"),
    flag("zoom_text_enabled", 92, "zoom text [velqzin], layer type 18").was("zoomTextEnabled"),
    flag("picture_band_enabled", 96, "mirrored picture band [velqc64], layer type 20")
        .was("pictureBandEnabled"),
};

// The largest surface side the player opens: a slot cannot ask for more than it can hold.
inline constexpr ValueRange kScreenSide{1, 8192};
// Bounds of values the player would take whatever they are, but that no demo needs beyond:
// they catch a slip of the keyboard before it shows as an empty screen or a run that never
// ends. Sizes and places are in pixels, twice the largest screen either way for places.
inline constexpr ValueRange kPixelSize = Chosen(0, 8192);
// Twice 8192 in each direction, so an object can start well outside the largest screen and move
// in. It also has room for special values such as -1 = centred, and it bounds several swing
// amplitudes.
inline constexpr ValueRange kScreenPlace = Chosen(-16384, 16384);
// Signed, so that a speed can run either way; the limit is one largest screen side per frame.
inline constexpr ValueRange kPixelSpeed = Chosen(-8192, 8192);  // pixels per frame
// For angle units with 720 to a turn. A step of 720 brings the angle back to where it was, so
// larger steps add nothing; a step of 6 takes 120 frames for a turn.
inline constexpr ValueRange kAngleStep = Chosen(-720, 720);     // one turn per frame either way
// At 50 frames per second the upper bound is 20000 seconds, about five and a half hours.
inline constexpr ValueRange kFrameCount = Chosen(0, 1000000);   // hours at any frame rate
// Model space is not measured in pixels, so its bound is far wider than that of kScreenPlace.
inline constexpr ValueRange kSpacePlace = Chosen(-1000000, 1000000);  // 3D model units
// Counts schedule steps, not frames. With step_units at 4 a step is 100 milliseconds, so the bound
// is 100000 seconds, a little over 27 hours.
inline constexpr ValueRange kScheduleSteps = Chosen(0, 1000000);
// A real limit rather than a chosen one. It also bounds per-frame opacity changes, where 255 goes
// through the whole scale in one frame.
inline constexpr ValueRange kOpacity{0, 255};

// The integers and switches fill offsets 0 to 47 and the title the 20 bytes after them. The limit
// of 50 on border_percent follows from there being two bands: at 50 percent each, the top and
// bottom bands together cover the whole height. The centring rule looks at a sum, so window_x =
// 100 with window_y = -100 asks for centring too.
inline constexpr SlotField kScr[] = {
    flag("show_setup", 0, "non-zero: show the setup dialog at start").was("showSetup"),
    integer("display_mode", 4, "0 window of the configured size, 1 full screen, 2 window of the "
                               "desktop's size", ValueRange{0, 2})
        .was("displayMode"),
    integer("screen_width", 8, "configured width in pixels (full-screen resolution or window)",
            kScreenSide)
        .was("screenWidth"),
    integer("screen_height", 12, "configured height in pixels", kScreenSide).was("screenHeight"),
    integer("window_x", 16, "window left edge in desktop pixels", kScreenPlace).was("windowX"),
    integer("window_y", 20, "window top edge; window_x + window_y = 0 centres the window",
            kScreenPlace)
        .was("windowY"),
    integer("border_percent", 24, "height of the top and bottom border bands, percent of H",
            Chosen(0, 50))
        .was("borderPercent"),
    integer("quit_key", 28, "virtual-key code that ends the demo; 1 = the left mouse button, 27 = "
                            "Escape",
            Chosen(0, 255))
        .was("quitKey"),
    colour("clear_colour", 32, "colour the screen is cleared to every frame").was("clearColour"),
    colour("transparent_colour", 36,
           "transparent key of sprites made from pictures; 0 = the default (black)")
        .was("transparentColour"),
    flag("native_surface", 40,
         "in a window: non-zero = surface of the window's size, 0 = 640 x 480 stretched")
        .was("nativeSurface"),
    integer("frame_rate", 44, "frames per second; 0 = the display's refresh rate", Chosen(0, 1000))
        .was("frameRate"),
    text("title", 48, 20, "window title and setup caption, at most 19 characters"),
};

// Some fields change meaning with mode: layers is a number of speed layers in 2D and a depth speed
// in 3D, and speed is a turning step in mode 1 but a rotation in mode 2. That is why layers allows
// negatives and values above 10. Eight four-byte fields come first, so the picture starts at 32
// and takes the rest of the slot.
inline constexpr SlotField kSta[] = {
    integer("star_count", 0, "number of stars", Chosen(0, 1000000)),
    integer("layers", 4, "2D: speed layers (1..10 used); 3D: depth units per frame / 10",
            Chosen(-1000, 1000)),
    integer("mode", 8, "0 2D fixed direction, 1 2D turning direction, 2 3D", Chosen(0, 2)),
    real("speed", 12, "mode 1: direction step per frame, angle units (720 a turn); 3D: "
                      "rotation, speed / 100 radians per frame"),
    flag("rotate_x", 16, "3D: non-zero turns the cloud about the X axis"),
    flag("rotate_y", 20, "3D: non-zero turns the cloud about the Y axis"),
    flag("rotate_z", 24, "3D: non-zero turns the cloud about the Z axis"),
    flag("use_picture", 28, "non-zero: stars are drawn from the picture instead of as pixels"),
    data("picture", 32, 0, C::Picture, "star picture"),
};

// The sign of colour picks between two looks: 0 or more draws plain bars, negative draws strips of
// the picture. It therefore needs kRgbOrNegative; the default range would make the picture strips
// impossible to select.
inline constexpr SlotField kRas[] = {
    colour("colour", 0, "colour of two static bars 8 pixels high; negative: the picture's strips",
           kRgbOrNegative),
    integer("scroll_speed", 4, "picture strips: pixels per frame they scroll", kPixelSpeed),
    data("picture", 8, 0, C::Picture, "picture of the border strips"),
};

// One slot serves three effects: the moving bars use offsets 0 to 15, the copper background 16 to
// 43 and the reflection 52 to 79. The unread integer at 44 and the tag at 48 stay in the table so
// that the whole layout is described and the later offsets are accounted for. The tag is three
// letters and a NUL in four bytes.
inline constexpr SlotField kCop[] = {
    integer("bar_count", 0, "moving bars: number of bars", Chosen(0, 100)),
    integer("speed", 4, "moving bars: angle step per frame, angle units (720 a turn)", kAngleStep),
    integer("height", 8, "moving bars: height of each bar in pixels", kPixelSize),
    colour("colour", 12, "moving bars: colour of the brightest bar"),
    colour("base_colour", 16, "copper: base colour; -1 = chosen at random at load",
           ValueRange{-1, 0xFFFFFF}),
    integer("table_layout", 20, "copper: 0 four long colour runs, other values ten short runs"),
    real("scroll_speed", 24, "copper: colour-table entries the bands move per frame, may be < 0"),
    integer("wave_height", 28, "copper: amplitude of the per-column sine, table entries",
            Chosen(-1000, 1000)),
    integer("wave_step", 32, "copper: phase step from column to column, angle units", kAngleStep),
    integer("shake_width", 36, "copper: per-row sideways swing, texture pixels (at most 29 used)",
            Chosen(-1000, 1000)),
    integer("shake_step", 40, "copper: phase step from row to row, angle units", kAngleStep),
    integer("not_read", 44, "kept in the layout; the player does not read it"),
    text("sub_block_tag", 48, 4, "\"REF\": marks the reflection settings that follow"),
    flag("auto_layout", 52, "reflection: non-zero = laid out from the border height"),
    integer("source_top", 56, "reflection: first screen row copied", kScreenPlace),
    integer("source_height", 60, "reflection: number of rows copied", kPixelSize),
    integer("reflection_height", 64, "reflection, manual layout: percent of the source height",
            Chosen(0, 1000)),
    integer("opacity", 68, "reflection: opacity 0..255", kOpacity),
    integer("target_top", 72, "reflection, manual layout: screen row where it starts",
            kScreenPlace),
    colour("tint_colour", 76, "reflection: colour of an opaque band under it; 0 = none"),
};

// Offsets here count from the start of a record. Four integers take 16 bytes and the text 5104,
// which adds up to the stride of 5120; lengthening the text would run into the next scroller.
inline constexpr SlotField kTxtBlock[] = {
    integer("kind", 0, "0 none; 1, 2, 3 = font of 8, 16, 32 pixels; 4..6 the same fonts; 7..9 "
                       "the same with the gradient moving vertically", ValueRange{0, 9}),
    integer("speed", 4, "starting speed, pixels per frame", kPixelSpeed),
    integer("y", 8, "top edge of the text on screen, pixels", kScreenPlace),
    integer("colour_speed", 12, "0 plain; else the gradient [velqfxt] shows through the letters, "
                                "moving this many pixels (eighths vertically) per frame",
            kPixelSpeed),
    text("text", 16, 5104, "scroll text with control codes (caret, letter, parameter)")
        .noted(slot_notes::kScrollTextCodes),
};
// Eight records of 5120 bytes, 40960 in all. The text of scroller 3 lies at 3 * 5120 + 16 = 15376.
inline constexpr SlotArray kTxtArrays[] = {
    {"block", 0, 5120, 8, kTxtBlock, "text scroller k, drawn in index order"}};

// One integer more than a kTxtBlock record, so the text starts at 20 and is 5100 bytes wide to end
// at the same 5120. In y the value -1 is taken as centring and so cannot mean one pixel above the
// top edge.
inline constexpr SlotField kSinBlock[] = {
    integer("amplitude", 0, "wave amplitude in pixels; 0 = no wave", kScreenPlace),
    integer("wave_speed", 4, "wave phase advance per frame, angle units (720 a turn)", kAngleStep),
    integer("y", 8, "top of the text line at rest; -1 = centred", kScreenPlace),
    integer("scroll_speed", 12, "pixels per frame (its absolute value)", kPixelSpeed),
    integer("colour_speed", 16, "0 plain; else the gradient [velqfxt] shows through, moving right "
                                "this many pixels per frame", kPixelSpeed),
    text("text", 20, 5100, "scroll text"),
};
// The records are not interchangeable: the record number decides the font size, and each has its
// own switch in kDat, at offset 4 for block 0 and 8 for block 1.
inline constexpr SlotArray kSinArrays[] = {
    {"block", 0, 5120, 2, kSinBlock, "block 0: 16-pixel scroller, block 1: 32-pixel scroller"}};

// The schedule's general settings take the first 16 bytes and the entries follow. schedule_length
// borrows the upper bound of kScheduleSteps but starts at -1, because 0 or less means that the
// schedule never starts over. A step_units of 4 gives steps of 4 * 25 = 100 milliseconds.
inline constexpr SlotField kRgi[] = {
    integer("schedule_length", 0, "steps after which the schedule starts over; 0 or less = never",
            Chosen(-1, kScheduleSteps.max))
        .was("scheduleLength"),
    integer("step_units", 4, "step length in units of 25 milliseconds",
            Chosen(0, 40000)).was("stepUnits"),
    flag("info_overlay", 8, "non-zero: draw the information overlay every frame")
        .was("infoOverlay"),
    flag("fade_between_rounds", 12, "non-zero: fade to black and back at each start-over")
        .was("fadeBetweenRounds"),
};
// Four fields of four bytes fill the 16-byte stride exactly. In both step fields 0 is a special
// value: an end_step of 0 keeps the layer up for good instead of hiding it at step 0. With
// start_step 20, end_step 60 and 100-millisecond steps, a layer shows from second 2 to second 6.
inline constexpr SlotField kRgiEntry[] = {
    integer("layer_type", 0,
            "effect drawn: 0 copper, 1 background, 2 moving bars, 3 starfield, 4 border bars, "
            "5 dot object, 6 vector object, 7 bouncing sprites, 8 3D bobs, 9 logo, 10 text "
            "scrollers, 11 and 12 sine scrollers, 13 text pages, 14 mask, 15 spectrum, "
            "16 textured object, 17 reflection, 18 zoom text, 19 lens, 20 picture band",
            ValueRange{0, 20}),
    flag("on", 4, "non-zero: the entry takes part"),
    integer("start_step", 8, "step at which the layer appears; 0 = from the start", kScheduleSteps),
    integer("end_step", 12, "step at which it is hidden again; 0 = never", kScheduleSteps),
};
// Starts at 16, behind the settings in kRgi, and has 21 entries, as many as there are layer types.
// Table order is drawing order, so a later entry is painted over an earlier one. The start_step of
// entry 2 is at 16 + 2 * 16 + 8 = 56.
inline constexpr SlotArray kRgiArrays[] = {
    {"entry", 16, 16, 21, kRgiEntry, "schedule entry, drawn in table order"}};

// length stays open to negative values on purpose: a negative size makes GetSlotData read the
// field as a NUL-terminated path and load that file. The last argument of the data row ties the
// music to this field, so the two keys must be changed together.
inline constexpr SlotField kMus[] = {
    integer("song_number", 0, "song to start (first byte, signed) of a SID or MDAT module",
            ValueRange{-128, 127}),
    integer("length", 4, "bytes of music stored, set from the data unless given; negative: the "
                         "data is a file path"),
    data("data", 8, 0, C::Module,
         "music module (any kind the player library reads) or music pack (MPAK)", "length"),
};

// A picture 320 pixels wide holds 40 cells of 8 pixels in a row. Cell 0 is character 32, the
// space, so a character's cell number is its code minus 32: 'A' (65) is cell 33.
inline constexpr SlotField kF08[] = {
    data("picture", 0, 0, C::Picture, "font of 8 x 8 cells, 320 pixels wide, from character 32"),
};
// Same numbering as the 8-pixel font, but with 20 cells in a row.
inline constexpr SlotField kF16[] = {
    data("picture", 0, 0, C::Picture, "font of 16 x 16 cells, 320 pixels wide, from character 32"),
};
// Here a row holds 10 cells.
inline constexpr SlotField kF32[] = {
    data("picture", 0, 0, C::Picture, "font of 32 x 32 cells, 320 pixels wide, from character 32"),
};
// Shared by the text scrollers and the sine scrollers; a scroller whose colour_speed is 0 is drawn
// plain and does not show it.
inline constexpr SlotField kFxt[] = {
    data("picture", 0, 0, C::Picture, "colour gradient of the scrollers, stretched as needed"),
};

// The movie switch decides what data holds, and PictureUnlessMovie makes the check of the asset
// follow it. It also changes the unit of pause: for a distorted picture 2 means 60 frames, for a
// movie 2 frames. fade_limit goes up to 256, not 255, because it is exclusive. The extension has
// four bytes, three characters and a NUL, so data starts at 52.
inline constexpr SlotField kLg0[] = {
    integer("mode", 0, "0 plain; 1..14 distortion modes", ValueRange{0, 14})
        .noted(slot_notes::kLogoModes),
    colour("transparent_colour", 4, "transparent key; 0 = the sprite's default")
        .noted(slot_notes::kTransparentPixels),
    integer("x", 8, "left edge on screen; -1 = centred", kScreenPlace),
    integer("y", 12, "top edge on screen; -1 = centred", kScreenPlace),
    flag("fade", 16, "non-zero: the logo fades in and out"),
    integer("fade_step", 20, "opacity gained per frame while fading in", kOpacity),
    integer("fade_limit", 24, "opacity ceiling while fading in (exclusive)", Chosen(0, 256)),
    integer("drift_x", 28, "amplitude of the horizontal drift, pixels; 0 = none", kScreenPlace),
    integer("drift_y", 32, "amplitude of the vertical drift, pixels; 0 = none", kScreenPlace),
    integer("pause", 36, "distorted picture: seconds (x 30 frames); movie: frames between frames",
            Chosen(0, 100000)),
    flag("movie", 40, "non-zero: the data is a movie file"),
    integer("movie_length", 44, "bytes of movie stored, set from the data unless given"),
    text("extension", 48, 4, "the movie file's extension, up to 3 characters"),
    data("data", 52, 0, C::PictureUnlessMovie, "logo picture, or the movie file",
         "movie_length"),
};

// The mode of an axis decides what its speed means: pixels per frame in modes 1 and 2, the width
// of the swing in 3 and 4. The two axes are independent, so a picture can scroll sideways while it
// swings up and down.
inline constexpr SlotField kBak[] = {
    integer("x_speed", 0, "pixels per frame (x modes 1, 2) or swing amplitude (3, 4)", kPixelSpeed),
    integer("x_mode", 4, "0 still, 1 steady, 2 steady reversed, 3 back and forth, 4 back and "
                         "forth reversed", ValueRange{0, 4}),
    integer("y_speed", 8, "as x_speed, vertically", kPixelSpeed),
    integer("y_mode", 12, "as x_mode, vertically", ValueRange{0, 4}),
    flag("mirror", 16, "non-zero: the neighbouring copies are mirrored"),
    integer("placement", 20, "0 natural size, centred; 1 stretched to the screen, 2 stretched "
                             "between the borders", Chosen(0, 2)),
    data("picture", 24, 0, C::Picture, "background picture"),
};

// The slot has no settings of its own, so the picture starts at offset 0 and takes the whole
// payload.
inline constexpr SlotField kMsk[] = {
    data("picture", 0, 0, C::Picture, "full-screen mask; its transparent colour shows the layers"),
};

// Both offsets are added to a position that is already centred, so 0 and 0 leave the skin centred.
// A size_percentage of 25 makes the skin window 500 pixels wide around a demo window of 400.
inline constexpr SlotField kSkw[] = {
    integer("offset_x", 0, "pixels added to the skin window's centred left edge", kScreenPlace),
    integer("offset_y", 4, "pixels added to its centred top edge", kScreenPlace),
    integer("size_percentage", 8, "the skin window is larger than the demo window by this percent",
            Chosen(0, 1000)),
    colour("key_colour", 12, "pixels of this colour are see-through and click-through"),
    data("picture", 16, 0, C::Picture, "skin picture"),
};

// Room for 259 characters and the NUL.
inline constexpr SlotField kRun[] = {
    text("target", 0, 260, "program, document or address opened when the demo ends; empty = none"),
};

// Each record is nothing but its path, so the field's width and the array's stride are both 260
// and must stay equal.
inline constexpr SlotField kKeyTrack[] = {
    text("path", 0, 260, "file path of the track; empty = no track"),
};
// Record numbers start at 0 while the keys start at 1: F1 is record 0, and F10 is record 9 at
// offset 9 * 260 = 2340.
inline constexpr SlotArray kKeyArrays[] = {
    {"track", 0, 260, 10, kKeyTrack, "music track of key F(k+1)"}};

// last_line and last_page are the largest index and not a count: a last_line of 9 means ten lines
// per page, and 0 means one. The upper bound of start_flags, 262143, is 2^18 - 1, so any mix of 18
// flag bits passes. Several fields, such as speed, alpha_step and bottom, matter just to the
// animated modes. The text takes 10240 bytes from offset 48.
inline constexpr SlotField kPge[] = {
    integer("left", 0, "x of the text block", kScreenPlace),
    integer("top", 4, "y of the first line", kScreenPlace),
    integer("page_mode", 8, "0 whole pages, 1 typewriter, 2..5 first page standing still, above "
                            "5 animated modes", Chosen(0, 255))
        .noted(slot_notes::kPageModes),
    integer("alignment", 12, "0 lines start at left, 1 centred on left, 2 end at left; other "
                             "values act as 0; the animated modes do not read it",
            Chosen(0, 255)),
    integer("last_line", 16, "lines per page minus 1", Chosen(0, 1023)),
    integer("hold_time", 20, "frames a finished page stays", kFrameCount),
    integer("font_size", 24, "0 8-pixel, 1 16-pixel, 2 32-pixel font", ValueRange{0, 2}),
    integer("last_page", 28, "largest page index the text may fill", Chosen(0, 1023)),
    real("speed", 32, "animated modes: pixels per frame of sliding, rising, falling, zooming"),
    integer("alpha_step", 36, "animated modes: opacity change per frame when fading", kOpacity),
    integer("start_flags", 40, "animated modes: flag bits every line starts with",
            ValueRange{0, 262143})
        .noted(slot_notes::kLineFlags),
    integer("bottom", 44, "animated modes: lower edge of the text area; 0 = above the border",
            kScreenPlace),
    text("text", 48, 10240, "page text: lines, page breaks and alternative lines")
        .noted(slot_notes::kPageText),
};

// The modes combine a letter's index, angle and offset. With alpha_ramp on and five letters, last
// is 4, so the opacities are 55, 105, 155, 205 and 255. In zoom_mode 1 with the 16-pixel font,
// letter 3 is drawn 16 + 2 * 3 = 22 pixels large.
inline constexpr SlotField kZin[] = {
    integer("font_size", 0, "0, 1, 2: font of 8, 16, 32 pixels", ValueRange{0, 2}),
    integer("rotate_mode", 4, "0 none, 1 each letter by its angle, 2 by its vertical offset",
            ValueRange{0, 2}),
    integer("alpha_ramp", 8, "0 opaque; else letter i has opacity 55 + 200 i / last"),
    integer("zoom_mode", 12, "0 none, 1 cell + 2 i, 2 cell + half the offset, 3 twice, 4 three "
                             "times the cell", ValueRange{0, 4}),
    real("step", 16, "degrees added to each letter's angle per frame"),
    integer("gap", 20, "with step, the angle between neighbouring letters", Chosen(-360, 360)),
    integer("amplitude", 24, "vertical swing in pixels before scaling", kScreenPlace),
    integer("x0", 28, "screen x of a letter at angle 0", kScreenPlace),
    integer("y0", 32, "screen y of a letter at offset 0", kScreenPlace),
    real("x_scale", 36, "pixels of sideways movement per degree"),
    real("y_scale", 40, "factor on the vertical offset"),
    text("text", 44, 20, "text, at most 19 characters"),
};

// The slot opens with text, so the numbers start at offset 12, after 11 characters and a NUL.
// Unlike the vector object, whose spins are in hundredths of a radian, this object's spins and
// swings are in degrees per frame.
inline constexpr SlotField kT3d[] = {
    text("shape_name", 0, 12, "name of the shape formula, at most 11 characters"),
    integer("swing_x_amplitude", 12, "sideways swing, pixels", kScreenPlace),
    integer("swing_y_amplitude", 16, "up-and-down swing, pixels", kScreenPlace),
    integer("colour_mode", 20, "0 every dot white, other values grey by depth"),
    real("swing_x_step", 24, "degrees per frame; 0 = no sideways swing"),
    real("swing_y_step", 28, "degrees per frame; 0 = no up-and-down swing"),
    real("spin_x_step", 32, "degrees per frame about the X axis"),
    real("spin_y_step", 36, "degrees per frame about the Y axis"),
    real("spin_z_step", 40, "degrees per frame about the Z axis"),
};

inline constexpr SlotField kVec[] = {
    integer("x_position", 0, "x of the centre (used negated)", kSpacePlace),
    integer("y_position", 4, "y of the centre (used negated)", kSpacePlace),
    integer("z_position", 8, "depth of the centre, also the Z swing amplitude", kSpacePlace),
    real("spin_x", 12, "hundredths of a radian per frame about X"),
    real("spin_y", 16, "hundredths of a radian per frame about Y"),
    real("spin_z", 20, "hundredths of a radian per frame about Z"),
    real("swing_x_step", 24, "angle units per frame; 0 = none (full screen only)"),
    real("swing_y_step", 28, "angle units per frame; 0 = none (full screen only)"),
    real("swing_z_step", 32, "angle units per frame; 0 = no Z swing"),
    flag("shading", 36, "non-zero: depth shading"),
    integer("outline_mode", 40, "0 filled faces, other values face outlines"),
    integer("description_length", 44, "bytes of description stored, set from it unless given"),
    data("description_text", 48, 0, C::DescriptionText, "the object's points and faces as text",
         "description_length"),
};

// The two colours act as triggers that are switched off by a negative value, so they use
// kRgbOrNegative; 0 is black and a working trigger. opacity is a percentage here, unlike the
// 0..255 fields of other slots. The sign of size chooses between one size for all sprites and a
// random one for each.
inline constexpr SlotField kFbb[] = {
    integer("count", 0, "number of sprites", Chosen(0, 10000)),
    integer("size", 4, "percent of the picture (or frame) size; negative = random 25..100",
            Chosen(-1000, 1000)),
    integer("opacity", 8, "percent; the largest opacity is rnd(opacity x 2.55)",
            ValueRange{0, 100}),
    integer("spin", 12, "degrees per frame each sprite turns; 0 = none", Chosen(-360, 360)),
    integer("floor_lift", 16, "pixels between the bottom border and the floor", kScreenPlace),
    colour("wall_colour", 20, "colour that turns a sprite back; -1 or less = off",
           kRgbOrNegative),
    colour("floor_colour", 24, "colour a sprite springs up from; -1 or less = off",
           kRgbOrNegative),
    flag("mirror", 28, "non-zero: sprites face their direction of travel"),
    integer("frames", 32, "animation frames side by side in the picture; 0 = one picture",
            Chosen(0, 1000)),
    integer("frame_delay", 36, "frames between two animation steps", kFrameCount),
    data("picture", 40, 0, C::Picture, "sprite picture"),
};

// In x and y, 0 stands for centring, so a start exactly at the left or top edge cannot be asked
// for; 1 is the nearest. The slot holds settings alone and has no picture.
inline constexpr SlotField kFgl[] = {
    integer("size", 0, "drawn width and height in pixels", kPixelSize),
    integer("x", 4, "start x of the top-left corner; 0 = centred", kScreenPlace),
    integer("y", 8, "start y; 0 = centred", kScreenPlace),
    integer("opacity", 12, "opacity 0..255", kOpacity),
    real("x_speed", 16, "pixels per frame"),
    real("y_speed", 20, "pixels per frame"),
};

// Mode 5 chooses among the four moving modes, so the band never stays still with it. A y of 0 is a
// real position at the top of the screen; centring takes a negative value.
inline constexpr SlotField kC64[] = {
    integer("mode", 0, "0 still, 1 scroll down, 2 scroll up, 3 sine swing, 4 cosine swing, "
                       "5 among 1..4 at random", ValueRange{0, 5}),
    integer("y", 4, "top of the band; negative = centred", kScreenPlace),
    integer("height", 8, "band height in pixels", kPixelSize),
    real("speed", 12, "scroll step per frame"),
    data("picture", 16, 0, C::Picture, "band picture"),
};

// x has two meanings: a position for most objects, but a tilt for the floor (object_type 3). The
// spins and starting angles are in whole radians, not hundredths as in kVec, so values copied
// between the two slots must be rescaled. With fog_start 100 and fog_range 50, the fog begins at
// depth 100 and is black at 150.
inline constexpr SlotField kR3d[] = {
    integer("object_type", 0, "0 cube, 1 pyramid, 2 plane, 3 floor", ValueRange{0, 3}),
    integer("cull_mode", 4, "1 (or 0) every triangle, 2 drop clockwise, 3 drop counter-clockwise",
            Chosen(0, 3)),
    colour("transparent_colour", 8, "texture colour that is not drawn; 0 = none"),
    flag("border_viewport", 12, "non-zero: 3D drawn only between the borders"),
    integer("fog_start", 16, "depth at which the fog begins", kSpacePlace),
    integer("fog_range", 20, "depth over which the fog reaches black; 0 = no fog",
            Chosen(0, 1000000)),
    real("x", 24, "x of the object's origin; the floor: its tilt about X"),
    real("y", 28, "y of the object's origin"),
    real("z", 32, "distance in front of the camera"),
    real("spin_x", 36, "radians per frame about X"),
    real("spin_y", 40, "radians per frame about Y"),
    real("spin_z", 44, "radians per frame about Z"),
    real("scroll_u", 48, "texture units per frame, horizontally"),
    real("scroll_v", 52, "texture units per frame, vertically"),
    real("texture_turn", 56, "radians per frame added to the texture angle"),
    real("angle_x", 60, "starting angle about X, radians"),
    real("angle_y", 64, "starting angle about Y, radians"),
    real("angle_z", 68, "starting angle about Z, radians"),
    data("texture_picture", 72, 0, C::Picture, "texture picture"),
};

// Two data fields share this slot, so the library needs a fixed width: 44 + 3072 = 3116, where the
// picture starts. A width of 0 would stretch it over the picture to the end of the slot. Adding 6
// to a plain mode selects its textured form. An update_interval of 3 redraws in one frame out of
// 4.
inline constexpr SlotField kSpc[] = {
    integer("mode", 0, "0..5 plain modes, 6..11 the same textured with the picture",
            ValueRange{0, 11}),
    colour("bar_colour", 4, "bar colour"),
    colour("background_colour", 8, "background of the analyser sprite"),
    integer("opacity", 12, "opacity 0..255", kOpacity),
    integer("gain", 16, "added to the height factor to form the value scale", Chosen(-1000, 1000)),
    integer("update_interval", 20, "redrawn every interval + 1 frames", Chosen(0, 1000)),
    integer("x", 24, "screen x of the analyser", kScreenPlace),
    integer("y", 28, "screen y of the analyser", kScreenPlace),
    real("width_factor", 32, "width = rnd(128 x factor), also the bars' unit"),
    real("height_factor", 36, "height = rnd(128 x factor)"),
    flag("watch_flag", 40, "non-zero: restart the music when the library reports its end"),
    data("library", 44, 3072, C::SpectrumLibrary, "spectrum library image (DLL)"),
    data("picture", 3116, 0, C::Picture, "picture of the textured modes"),
};

// Mostly laid out like kVec, but the spins run Z, Y, X: offset 12 is spin_z here and spin_x there,
// so code for one slot must not reuse the other's offsets. There is no shading or outline field,
// which puts the length at 36 and the text at 40.
inline constexpr SlotField k3do[] = {
    integer("x_position", 0, "x of the centre (used negated)", kSpacePlace),
    integer("y_position", 4, "y of the centre (used negated)", kSpacePlace),
    integer("z_position", 8, "depth of the centre, also the Z swing amplitude", kSpacePlace),
    real("spin_z", 12, "hundredths of a radian per frame about Z"),
    real("spin_y", 16, "hundredths of a radian per frame about Y"),
    real("spin_x", 20, "hundredths of a radian per frame about X"),
    real("swing_x_step", 24, "angle units per frame; 0 = none (full screen only)"),
    real("swing_y_step", 28, "angle units per frame; 0 = none (full screen only)"),
    real("swing_z_step", 32, "angle units per frame; 0 = no Z swing"),
    integer("description_length", 36, "bytes of description stored, set from it unless given"),
    data("description_text", 40, 0, C::DescriptionText, "the bobs' places and pictures as text",
         "description_length"),
};

// A width of 0 inside a record ends at the record and not at the slot: FieldWidth is given the
// stride and returns 10240 - 0 = 10240 bytes.
inline constexpr SlotField k3dbRecord[] = {
    data("picture", 0, 0, C::Picture, "bob picture"),
};
// The record number is part of the format, since the description text in k3do refers to pictures
// by it; reordering the records changes which bob gets which picture.
inline constexpr SlotArray k3dbArrays[] = {
    {"record", 0, 10240, 8, k3dbRecord, "bob picture k, named k in the description text"}};

// PlayerLibrary makes MayBePacked return false, so the image has to be stored as it is.
inline constexpr SlotField kMdl[] = {
    data("image", 0, 0, C::PlayerLibrary, "music player library image (DLL)"),
};

// Twelve bytes hold 11 characters and the NUL.
inline constexpr SlotField kFin[] = {
    text("version", 0, 12, "version text of the tool that built the demo; not read"),
};

}  // namespace slot_rows

// The rows must stand in the numeric order of SlotId, because LayoutOf picks a row by position and
// does not look at its id. A missing row would still compile, leaving an empty layout at the end.
inline constexpr SlotLayout kSlotLayouts[kSlotCount] = {
    {SlotId::DAT, "effect master switches", slot_rows::kDat, {}},
    {SlotId::SCR, "screen settings", slot_rows::kScr, {}},
    {SlotId::STA, "starfield", slot_rows::kSta, {}},
    {SlotId::RAS, "border bars", slot_rows::kRas, {}},
    {SlotId::COP, "moving bars, copper background and reflection", slot_rows::kCop, {}},
    {SlotId::TXT, "text scrollers", {}, slot_rows::kTxtArrays},
    {SlotId::SIN, "sine scrollers", {}, slot_rows::kSinArrays},
    {SlotId::RGI, "layer schedule", slot_rows::kRgi, slot_rows::kRgiArrays},
    {SlotId::MUS, "music module or music pack", slot_rows::kMus, {}},
    {SlotId::F08, "8-pixel font", slot_rows::kF08, {}},
    {SlotId::F16, "16-pixel font", slot_rows::kF16, {}},
    {SlotId::F32, "32-pixel font", slot_rows::kF32, {}},
    {SlotId::FXT, "colour gradient of the scrollers", slot_rows::kFxt, {}},
    {SlotId::LG0, "logo", slot_rows::kLg0, {}},
    {SlotId::BAK, "background picture", slot_rows::kBak, {}},
    {SlotId::MSK, "mask picture", slot_rows::kMsk, {}},
    {SlotId::SKW, "window skin", slot_rows::kSkw, {}},
    {SlotId::RUN, "program or document opened at exit", slot_rows::kRun, {}},
    {SlotId::KEY, "music tracks of F1..F10", {}, slot_rows::kKeyArrays},
    {SlotId::PGE, "text pages", slot_rows::kPge, {}},
    {SlotId::ZIN, "zoom text", slot_rows::kZin, {}},
    {SlotId::T3D, "dot object", slot_rows::kT3d, {}},
    {SlotId::VEC, "vector object", slot_rows::kVec, {}},
    {SlotId::FBB, "bouncing sprites", slot_rows::kFbb, {}},
    {SlotId::FGL, "magnifying lens", slot_rows::kFgl, {}},
    {SlotId::C64, "mirrored picture band", slot_rows::kC64, {}},
    {SlotId::R3D, "textured object", slot_rows::kR3d, {}},
    {SlotId::SPC, "spectrum analyser and its library", slot_rows::kSpc, {}},
    {SlotId::Bobs3DO, "3D bob object", slot_rows::k3do, {}},
    {SlotId::Bobs3DB, "3D bob pictures", {}, slot_rows::k3dbArrays},
    {SlotId::MDL, "music player library", slot_rows::kMdl, {}},
    {SlotId::FIN, "closing slot", slot_rows::kFin, {}},
};

// Expects an id from 0 to kSlotCount - 1. Used in a constant expression, an id outside the table
// stops the compilation; at run time nothing checks it.
constexpr const SlotLayout& LayoutOf(SlotId id) { return kSlotLayouts[static_cast<int>(id)]; }

// The name a demo description gives a slot's table: the product prefix and kind in lower
// case ("velq" + "dat").
std::string TableName(SlotId id);

// Bytes a field spans: its width, or for a data field of width 0 the rest of its slot or
// record (space: the payload capacity or the record stride).
constexpr uint32_t FieldWidth(const SlotField& field, size_t space) {
  // space must be at least field.offset, since the subtraction is unsigned and would wrap to a
  // huge width. The test on kind keeps the open-ended meaning of 0 to data fields: any other field
  // gets its stated width back.
  if (field.kind == FieldKind::Data && field.width == 0) {
    return static_cast<uint32_t>(space - field.offset);
  }
  return field.width;
}

// A field found by key: the field and the array whose records hold it (null at top level).
struct FoundField {
  // Null when nothing was found, so it has to be tested before use. Otherwise it points into the
  // static tables and stays valid for the whole run.
  const SlotField* field = nullptr;
  // Null both for a top-level field and for a failed search; field alone tells the two apart.
  const SlotArray* array = nullptr;
};

// Searches the top-level fields first, then the fields of each array, and returns the first match.
// A key used in both places of one slot would therefore hide the array's field, so keys should be
// unique within a slot. Keys may repeat between slots: "picture" occurs in many.
constexpr FoundField FindField(SlotId id, std::string_view key) {
  const SlotLayout& layout = LayoutOf(id);
  for (const SlotField& field : layout.fields) {
    // Compares with the current key alone and not through named(), so an earlier spelling such as
    // "logoEnabled" is not found here.
    if (field.key == key) return {&field, nullptr};
  }
  for (const SlotArray& array : layout.arrays) {
    for (const SlotField& field : array.fields) {
      // Returns the array along with the field, because the field's offset is relative to a record
      // and is no use without the array's offset and stride.
      if (field.key == key) return {&field, &array};
    }
  }
  return {};
}

// A key as a template argument, so that a field's kind can pick the type of its place.
template <size_t N>
struct FieldKey {
  // A public array and not a view or pointer, because a template argument of class type must have
  // public members and cannot point at a string literal. N counts the NUL as well.
  char chars[N];
  // Not explicit, so a bare literal in kField<Id, "key"> converts to a FieldKey and N is deduced
  // from its length.
  consteval FieldKey(const char (&text)[N]) {
    for (size_t i = 0; i < N; ++i) chars[i] = text[i];
  }
  // Drops the NUL: "mode" has N = 5 and gives a view of 4 characters. With the NUL left in, no key
  // in the tables would compare equal.
  constexpr std::string_view view() const { return {chars, N - 1}; }
};

// Being consteval, it runs during compilation alone, so a wrong key or kind cannot get into the
// finished program as a bad offset.
template <FieldKind Kind>
consteval FieldAt<Kind> PlaceOf(SlotId id, std::string_view key) {
  const FoundField found = FindField(id, key);
  // A throw that is reached cannot be part of a constant expression, so it becomes a compile error
  // at the place that named the field.
  if (!found.field) throw "no such field in this slot";
  // kField takes Kind from the same lookup and passes this test; it guards direct calls that state
  // the kind themselves.
  if (found.field->kind != Kind) throw "the field is of another kind";
  if (!found.array) {
    // A stride of 0 and a count of 1 let a single field use the same formula as an array's, offset
    // + record * stride, with record 0. The payload capacity is the space from which an open-ended
    // data field takes its width.
    return {id, found.field->offset,
            FieldWidth(*found.field, payloadCapacity(id)), 0, 1};
  }
  // The offset is that of the field in record 0. kField<SlotId::RGI, "start_step"> gets offset 16
  // + 8 = 24, width 4, stride 16 and count 21, so record 2 is at 24 + 2 * 16 = 56. An open-ended
  // data field is bounded by the stride, which keeps it within its own record.
  return {id, found.array->offset + found.field->offset,
          FieldWidth(*found.field, found.array->stride), found.array->stride,
          found.array->count};
}

// The place of a field named by its key, checked when the program is compiled:
// kField<SlotId::R3D, "object_type"> is an Int32Field.
template <SlotId Id, FieldKey Key>
inline constexpr auto kField = PlaceOf<FindField(Id, Key.view()).field->kind>(Id, Key.view());

}  // namespace brontavel
