/*
 * Describes the payload of each slot as constant tables that map a key to a byte offset, a kind
 * and, where needed, a width, a content type and the key of its length. Repeated records are
 * groups, whose field offsets count from the start of the record and not of the payload. kSchemas
 * joins the tables in SlotId order, and schemasFit checks them while compiling, so a field placed
 * past its slot stops the build. TableName and FieldWidth work out what the rows leave open: the
 * slot's table name and the size of data that runs to the end.
 */
#include "slot_schema.h"

#include <cctype>

namespace brontavel::pack {
namespace {

using K = FieldKind;
using C = DataContent;

// Effect master switches.
constexpr FieldSpec kDat[] = {
    {"starfieldEnabled", 0, K::Switch},        {"sineScroller1Enabled", 4, K::Switch},
    {"sineScroller2Enabled", 8, K::Switch},    {"borderBarsEnabled", 12, K::Switch},
    {"movingBarsEnabled", 16, K::Switch},      {"copperEnabled", 20, K::Switch},
    {"musicEnabled", 24, K::Switch},           {"logoEnabled", 28, K::Switch},
    {"backgroundEnabled", 32, K::Switch},      {"textScrollersEnabled", 36, K::Switch},
    {"bobsEnabled", 40, K::Switch},            {"textPagesEnabled", 44, K::Switch},
    {"dotObjectEnabled", 48, K::Switch},       {"vectorObjectEnabled", 52, K::Switch},
    {"bouncingSpritesEnabled", 56, K::Switch}, {"maskEnabled", 60, K::Switch},
    {"spectrumDisplay", 64, K::Switch},        {"skinEnabled", 68, K::Switch},
    {"fadeEnabled", 72, K::Switch},            {"texturedObjectEnabled", 76, K::Switch},
    {"functionKeys", 80, K::Switch},           {"reflectionEnabled", 84, K::Switch},
    {"lensEnabled", 88, K::Switch},            {"zoomTextEnabled", 92, K::Switch},
    {"pictureBandEnabled", 96, K::Switch},
};

// Screen settings.
constexpr FieldSpec kScr[] = {
    {"showSetup", 0, K::Switch},         {"displayMode", 4, K::Int32},
    {"screenWidth", 8, K::Int32},        {"screenHeight", 12, K::Int32},
    {"windowX", 16, K::Int32},           {"windowY", 20, K::Int32},
    {"borderPercent", 24, K::Int32},     {"quitKey", 28, K::Int32},
    {"clearColour", 32, K::Colour},      {"transparentColour", 36, K::Colour},
    {"nativeSurface", 40, K::Switch},    {"frameRate", 44, K::Int32},
    {"title", 48, K::Text, 20},
};

// Starfield.
constexpr FieldSpec kSta[] = {
    {"star_count", 0, K::Int32},   {"layers", 4, K::Int32},       {"mode", 8, K::Int32},
    {"speed", 12, K::Float},       {"rotate_x", 16, K::Switch},   {"rotate_y", 20, K::Switch},
    {"rotate_z", 24, K::Switch},   {"use_picture", 28, K::Switch},
    {"picture", 32, K::Data, 0, C::Picture},
};

// Border bars: a colour of 0 or more, or -1 for the picture strips.
constexpr FieldSpec kRas[] = {
    {"colour", 0, K::Colour},
    {"scroll_speed", 4, K::Int32},
    {"picture", 8, K::Data, 0, C::Picture},
};

// Moving bars (0..15), copper background (16..47) and the "REF" reflection block (48..79).
constexpr FieldSpec kCop[] = {
    {"bar_count", 0, K::Int32},         {"speed", 4, K::Int32},
    {"height", 8, K::Int32},            {"colour", 12, K::Colour},
    {"base_colour", 16, K::Colour},     {"table_layout", 20, K::Int32},
    {"scroll_speed", 24, K::Float},     {"wave_height", 28, K::Int32},
    {"wave_step", 32, K::Int32},        {"shake_width", 36, K::Int32},
    {"shake_step", 40, K::Int32},       {"not_read", 44, K::Int32},
    {"sub_block_tag", 48, K::Text, 4},  {"auto_layout", 52, K::Switch},
    {"source_top", 56, K::Int32},       {"source_height", 60, K::Int32},
    {"reflection_height", 64, K::Int32},{"opacity", 68, K::Int32},
    {"target_top", 72, K::Int32},       {"tint_colour", 76, K::Colour},
};

// Text scrollers: eight blocks of 5120 bytes.
constexpr FieldSpec kTxtBlock[] = {
    {"kind", 0, K::Int32},         {"speed", 4, K::Int32},   {"y", 8, K::Int32},
    {"colour_speed", 12, K::Int32},{"text", 16, K::Text, 5104},
};
// The numbers are the group's offset, stride and count. Block n starts at payload byte n * 5120,
// so block 7 starts at 35840 and the group ends at 40960. The text fills its block exactly, 16 +
// 5104 = 5120; a longer text would need a larger stride, which would move every block after the
// first.
constexpr GroupSpec kTxtGroups[] = {{"block", 0, 5120, 8, kTxtBlock}};

// Sine scrollers: two blocks of 5120 bytes.
constexpr FieldSpec kSinBlock[] = {
    {"amplitude", 0, K::Int32},     {"wave_speed", 4, K::Int32},  {"y", 8, K::Int32},
    {"scroll_speed", 12, K::Int32}, {"colour_speed", 16, K::Int32},
    {"text", 20, K::Text, 5100},
};
// Same stride as the text scrollers, but the text starts at 20, after five integers, and is four
// bytes shorter: 20 + 5100 = 5120. The second block starts at 5120 and the group ends at 10240.
constexpr GroupSpec kSinGroups[] = {{"block", 0, 5120, 2, kSinBlock}};

// Layer schedule: four settings, then 21 entries of four integers.
constexpr FieldSpec kRgi[] = {
    {"scheduleLength", 0, K::Int32},
    {"stepUnits", 4, K::Int32},
    {"infoOverlay", 8, K::Switch},
    {"fadeBetweenRounds", 12, K::Switch},
};
// Offsets within one entry. The four 32-bit values fill bytes 0 to 15, which is the whole stride
// of 16 below, so a fifth value would need a larger stride.
constexpr FieldSpec kRgiEntry[] = {
    {"layer_type", 0, K::Int32}, {"on", 4, K::Switch},
    {"start_step", 8, K::Int32}, {"end_step", 12, K::Int32},
};
// Starts at 16, right behind the four settings of kRgi. Entry n is at 16 + 16 * n, so the last,
// entry 20, is at 336 and the group ends at 352. The end_step of entry 2 is at 16 + 32 + 12 = 60.
constexpr GroupSpec kRgiGroups[] = {{"entry", 16, 16, 21, kRgiEntry}};

// Music module or music pack. The length follows the data unless given; a negative length
// makes the data a file path text.
constexpr FieldSpec kMus[] = {
    {"song_number", 0, K::Int32},
    {"length", 4, K::Int32},
    {"data", 8, K::Data, 0, C::Any, "length"},
};

// Bitmap fonts and the scrollers' colour gradient: a picture filling the payload.
constexpr FieldSpec kPicture[] = {{"picture", 0, K::Data, 0, C::Picture}};

// Logo: a picture, or a movie file with its extension; movie_length follows the data unless
// given.
constexpr FieldSpec kLg0[] = {
    {"mode", 0, K::Int32},          {"transparent_colour", 4, K::Colour},
    {"x", 8, K::Int32},             {"y", 12, K::Int32},
    {"fade", 16, K::Switch},        {"fade_step", 20, K::Int32},
    {"fade_limit", 24, K::Int32},   {"drift_x", 28, K::Int32},
    {"drift_y", 32, K::Int32},      {"pause", 36, K::Int32},
    {"movie", 40, K::Switch},       {"movie_length", 44, K::Int32},
    {"extension", 48, K::Text, 4},
    {"data", 52, K::Data, 0, C::PictureUnlessMovie, "movie_length"},
};

// Background picture.
constexpr FieldSpec kBak[] = {
    {"x_speed", 0, K::Int32}, {"x_mode", 4, K::Int32},  {"y_speed", 8, K::Int32},
    {"y_mode", 12, K::Int32}, {"mirror", 16, K::Switch},{"placement", 20, K::Int32},
    {"picture", 24, K::Data, 0, C::Picture},
};

// Window skin.
constexpr FieldSpec kSkw[] = {
    {"offset_x", 0, K::Int32},        {"offset_y", 4, K::Int32},
    {"size_percentage", 8, K::Int32}, {"key_colour", 12, K::Colour},
    {"picture", 16, K::Data, 0, C::Picture},
};

// Program, document or address opened at exit.
constexpr FieldSpec kRun[] = {{"target", 0, K::Text, 260}};

// Track files for F1..F10.
constexpr FieldSpec kKeyTrack[] = {{"path", 0, K::Text, 260}};
// One path of 260 bytes per track and nothing between them: track 0 is at 0, track 9 at 2340, and
// the group ends at 2600.
constexpr GroupSpec kKeyGroups[] = {{"track", 0, 260, 10, kKeyTrack}};

// Text pages, with the animated modes' settings at 32..47.
constexpr FieldSpec kPge[] = {
    {"left", 0, K::Int32},        {"top", 4, K::Int32},         {"page_mode", 8, K::Int32},
    {"alignment", 12, K::Int32},  {"last_line", 16, K::Int32},  {"hold_time", 20, K::Int32},
    {"font_size", 24, K::Int32},  {"last_page", 28, K::Int32},  {"speed", 32, K::Float},
    {"alpha_step", 36, K::Int32}, {"start_flags", 40, K::Int32},{"bottom", 44, K::Int32},
    {"text", 48, K::Text, 10240},
};

// Zoom text.
constexpr FieldSpec kZin[] = {
    {"font_size", 0, K::Int32},  {"rotate_mode", 4, K::Int32}, {"alpha_ramp", 8, K::Int32},
    {"zoom_mode", 12, K::Int32}, {"step", 16, K::Float},       {"gap", 20, K::Int32},
    {"amplitude", 24, K::Int32}, {"x0", 28, K::Int32},         {"y0", 32, K::Int32},
    {"x_scale", 36, K::Float},   {"y_scale", 40, K::Float},    {"text", 44, K::Text, 20},
};

// Dot object.
constexpr FieldSpec kT3d[] = {
    {"shape_name", 0, K::Text, 12},     {"swing_x_amplitude", 12, K::Int32},
    {"swing_y_amplitude", 16, K::Int32},{"colour_mode", 20, K::Int32},
    {"swing_x_step", 24, K::Float},     {"swing_y_step", 28, K::Float},
    {"spin_x_step", 32, K::Float},      {"spin_y_step", 36, K::Float},
    {"spin_z_step", 40, K::Float},
};

// Vector object; description_length follows the description text unless given.
constexpr FieldSpec kVec[] = {
    {"x_position", 0, K::Int32},    {"y_position", 4, K::Int32},   {"z_position", 8, K::Int32},
    {"spin_x", 12, K::Float},       {"spin_y", 16, K::Float},      {"spin_z", 20, K::Float},
    {"swing_x_step", 24, K::Float}, {"swing_y_step", 28, K::Float},{"swing_z_step", 32, K::Float},
    {"shading", 36, K::Switch},     {"outline_mode", 40, K::Int32},
    {"description_length", 44, K::Int32},
    {"description_text", 48, K::Data, 0, C::Any, "description_length"},
};

// Bouncing sprites; wall and floor colours of -1 switch those tests off.
constexpr FieldSpec kFbb[] = {
    {"count", 0, K::Int32},         {"size", 4, K::Int32},      {"opacity", 8, K::Int32},
    {"spin", 12, K::Int32},         {"floor_lift", 16, K::Int32},
    {"wall_colour", 20, K::Colour}, {"floor_colour", 24, K::Colour},
    {"mirror", 28, K::Switch},      {"frames", 32, K::Int32},   {"frame_delay", 36, K::Int32},
    {"picture", 40, K::Data, 0, C::Picture},
};

// Magnifying lens.
constexpr FieldSpec kFgl[] = {
    {"size", 0, K::Int32},    {"x", 4, K::Int32},       {"y", 8, K::Int32},
    {"opacity", 12, K::Int32},{"x_speed", 16, K::Float},{"y_speed", 20, K::Float},
};

// Mirrored picture band.
constexpr FieldSpec kC64[] = {
    {"mode", 0, K::Int32}, {"y", 4, K::Int32}, {"height", 8, K::Int32}, {"speed", 12, K::Float},
    {"picture", 16, K::Data, 0, C::Picture},
};

// Textured object.
constexpr FieldSpec kR3d[] = {
    {"object_type", 0, K::Int32},  {"cull_mode", 4, K::Int32},
    {"transparent_colour", 8, K::Colour}, {"border_viewport", 12, K::Switch},
    {"fog_start", 16, K::Int32},   {"fog_range", 20, K::Int32},
    {"x", 24, K::Float},           {"y", 28, K::Float},          {"z", 32, K::Float},
    {"spin_x", 36, K::Float},      {"spin_y", 40, K::Float},     {"spin_z", 44, K::Float},
    {"scroll_u", 48, K::Float},    {"scroll_v", 52, K::Float},   {"texture_turn", 56, K::Float},
    {"angle_x", 60, K::Float},     {"angle_y", 64, K::Float},    {"angle_z", 68, K::Float},
    {"texture_picture", 72, K::Data, 0, C::Picture},
};

// Spectrum analyser, its library (a fixed 3072-byte field) and its texture picture.
constexpr FieldSpec kSpc[] = {
    {"mode", 0, K::Int32},              {"bar_colour", 4, K::Colour},
    {"background_colour", 8, K::Colour},{"opacity", 12, K::Int32},
    {"gain", 16, K::Int32},             {"update_interval", 20, K::Int32},
    {"x", 24, K::Int32},                {"y", 28, K::Int32},
    {"width_factor", 32, K::Float},     {"height_factor", 36, K::Float},
    {"watch_flag", 40, K::Switch},
    {"library", 44, K::Data, 3072, C::SpectrumLibrary},
    {"picture", 3116, K::Data, 0, C::Picture},
};

// 3D bob object; its spins run Z, Y, X; description_length follows the description text
// unless given.
constexpr FieldSpec k3do[] = {
    {"x_position", 0, K::Int32},    {"y_position", 4, K::Int32},   {"z_position", 8, K::Int32},
    {"spin_z", 12, K::Float},       {"spin_y", 16, K::Float},      {"spin_x", 20, K::Float},
    {"swing_x_step", 24, K::Float}, {"swing_y_step", 28, K::Float},{"swing_z_step", 32, K::Float},
    {"description_length", 36, K::Int32},
    {"description_text", 40, K::Data, 0, C::Any, "description_length"},
};

// 3D bob pictures: eight records of 10240 bytes.
constexpr FieldSpec k3dbRecord[] = {{"picture", 0, K::Data, 10240, C::Picture}};
// The picture's width is written out as 10240, the whole record. With 0, FieldWidth would work out
// the same size from the stride, so the two numbers have to be changed together. The last record
// starts at 71680 and the group ends at 81920.
constexpr GroupSpec k3dbGroups[] = {{"record", 0, 10240, 8, k3dbRecord}};

// Music-player library image.
constexpr FieldSpec kMdl[] = {{"image", 0, K::Data, 0, C::PlayerLibrary}};

// Closing slot: version text of the tool that built the demo.
constexpr FieldSpec kFin[] = {{"version", 0, K::Text, 12}};

// Row i must describe the slot whose SlotId has the value i, as schemasFit checks. The second
// member holds the single fields and the third the groups: a slot made of records alone has no
// single fields, and RGI has both. The slots F08, F16, F32, FXT and MSK share kPicture, so a
// change to that table changes all five.
constexpr SlotSchema kSchemas[kSlotCount] = {
    {SlotId::DAT, kDat, {}},         {SlotId::SCR, kScr, {}},
    {SlotId::STA, kSta, {}},         {SlotId::RAS, kRas, {}},
    {SlotId::COP, kCop, {}},         {SlotId::TXT, {}, kTxtGroups},
    {SlotId::SIN, {}, kSinGroups},   {SlotId::RGI, kRgi, kRgiGroups},
    {SlotId::MUS, kMus, {}},         {SlotId::F08, kPicture, {}},
    {SlotId::F16, kPicture, {}},     {SlotId::F32, kPicture, {}},
    {SlotId::FXT, kPicture, {}},     {SlotId::LG0, kLg0, {}},
    {SlotId::BAK, kBak, {}},         {SlotId::MSK, kPicture, {}},
    {SlotId::SKW, kSkw, {}},         {SlotId::RUN, kRun, {}},
    {SlotId::KEY, {}, kKeyGroups},   {SlotId::PGE, kPge, {}},
    {SlotId::ZIN, kZin, {}},         {SlotId::T3D, kT3d, {}},
    {SlotId::VEC, kVec, {}},         {SlotId::FBB, kFbb, {}},
    {SlotId::FGL, kFgl, {}},         {SlotId::C64, kC64, {}},
    {SlotId::R3D, kR3d, {}},         {SlotId::SPC, kSpc, {}},
    {SlotId::Bobs3DO, k3do, {}},     {SlotId::Bobs3DB, {}, k3dbGroups},
    {SlotId::MDL, kMdl, {}},         {SlotId::FIN, kFin, {}},
};

// True when each field ends within space, the size of the payload or record its offset counts
// from. Each field is tested alone, so whoever edits a table has to keep neighbouring fields apart
// by hand.
constexpr bool fieldsFit(std::span<const FieldSpec> fields, size_t space) {
  for (const FieldSpec& field : fields) {
    // Data of width 0 runs to the end of its space, so it has no end of its own to test; counting
    // it as one byte demands that some room is left. The texture picture at 72 thus needs a
    // payload of at least 73 bytes. A fixed width counts in full: the spectrum library ends at 44
    // + 3072 = 3116, where its picture begins.
    const size_t width = field.kind == K::Data && field.width == 0 ? 1 : field.width;
    if (field.offset + width > space) return false;
  }
  return true;
}

constexpr bool schemasFit() {
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotSchema& schema = kSchemas[i];
    // Two rows in the wrong order fail here, which lets code use the position in the table as the
    // slot's id.
    if (static_cast<int>(schema.id) != i) return false;
    const size_t capacity = payloadCapacity(schema.id);
    if (!fieldsFit(schema.fields, capacity)) return false;
    for (const GroupSpec& group : schema.groups) {
      // Tests the end of the last record. For the layer schedule that is 16 + 16 * 21 = 352, which
      // the payload must hold.
      if (group.offset + group.stride * group.count > capacity) return false;
      // Measured against one stride, because the offsets start again in each record. A field
      // reaching past it would run into the next record.
      if (!fieldsFit(group.fields, group.stride)) return false;
    }
  }
  return true;
}
// Evaluated while compiling, so a wrong offset, width, count or row order shows up as a build
// error and costs nothing at run time.
static_assert(schemasFit(), "every field lies inside its slot, in slot order");

}  // namespace

// The span refers to the constant table itself, so it stays valid for the whole run and nobody has
// to free it.
std::span<const SlotSchema> AllSlotSchemas() { return kSchemas; }

// Joins the prefix and the slot's kind and lower-cases both. The id is used as an index into
// kSlotTable, so it must be the id of a real slot.
std::string TableName(SlotId id) {
  std::string name = std::string(kProductPrefix) + kSlotTable[static_cast<int>(id)].kind;
  // tolower is defined only for unsigned char values and EOF, so a plain char, which may be
  // negative, is converted first.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// spaceToEnd is the size of the whole payload or record, counted from the same start as the
// offset. In a space of 1000 bytes, the logo's data at 52 gets 1000 - 52 = 948, while the spectrum
// library stays at its fixed 3072.
size_t FieldWidth(const FieldSpec& field, size_t spaceToEnd) {
  // The subtraction is unsigned and would wrap if the offset lay beyond the space. The
  // compile-time check rules that out as long as callers pass the slot's capacity or the group's
  // stride.
  if (field.kind == FieldKind::Data && field.width == 0) return spaceToEnd - field.offset;
  return field.width;
}

}  // namespace brontavel::pack
