// Every slot field by name, for the player's readers: slots.int32(R3DFields::objectType),
// or slots.text(TXTFields::text, k) for record k of an array. A name is the field's key in
// camelCase; its place and kind come from the slot layout when the program is compiled.
#pragma once

#include "core/slot_layout.h"

namespace brontavel {

namespace DATFields {
// kField looks the key up in the slot table while the program is compiled, so a misspelt key stops
// the build instead of reading a wrong place. What remains is five values: here slot DAT, offset
// 0, width 4, stride 0, count 1.
inline constexpr auto starfieldEnabled = kField<SlotId::DAT, "starfield_enabled">;
inline constexpr auto sineScroller1Enabled = kField<SlotId::DAT, "sine_scroller1_enabled">;
inline constexpr auto sineScroller2Enabled = kField<SlotId::DAT, "sine_scroller2_enabled">;
inline constexpr auto borderBarsEnabled = kField<SlotId::DAT, "border_bars_enabled">;
// The moving bars at offset 16 and the copper at 20 are switched apart, yet both take their
// settings from the one COP slot, and so does the reflection at 84.
inline constexpr auto movingBarsEnabled = kField<SlotId::DAT, "moving_bars_enabled">;
inline constexpr auto copperEnabled = kField<SlotId::DAT, "copper_enabled">;
inline constexpr auto musicEnabled = kField<SlotId::DAT, "music_enabled">;
inline constexpr auto logoEnabled = kField<SlotId::DAT, "logo_enabled">;
inline constexpr auto backgroundEnabled = kField<SlotId::DAT, "background_enabled">;
inline constexpr auto textScrollersEnabled = kField<SlotId::DAT, "text_scrollers_enabled">;
inline constexpr auto bobsEnabled = kField<SlotId::DAT, "bobs_enabled">;
inline constexpr auto textPagesEnabled = kField<SlotId::DAT, "text_pages_enabled">;
inline constexpr auto dotObjectEnabled = kField<SlotId::DAT, "dot_object_enabled">;
inline constexpr auto vectorObjectEnabled = kField<SlotId::DAT, "vector_object_enabled">;
inline constexpr auto bouncingSpritesEnabled = kField<SlotId::DAT, "bouncing_sprites_enabled">;
inline constexpr auto maskEnabled = kField<SlotId::DAT, "mask_enabled">;
inline constexpr auto spectrumDisplay = kField<SlotId::DAT, "spectrum_display">;
inline constexpr auto skinEnabled = kField<SlotId::DAT, "skin_enabled">;
inline constexpr auto fadeEnabled = kField<SlotId::DAT, "fade_enabled">;
inline constexpr auto texturedObjectEnabled = kField<SlotId::DAT, "textured_object_enabled">;
inline constexpr auto functionKeys = kField<SlotId::DAT, "function_keys">;
inline constexpr auto reflectionEnabled = kField<SlotId::DAT, "reflection_enabled">;
inline constexpr auto lensEnabled = kField<SlotId::DAT, "lens_enabled">;
inline constexpr auto zoomTextEnabled = kField<SlotId::DAT, "zoom_text_enabled">;
inline constexpr auto pictureBandEnabled = kField<SlotId::DAT, "picture_band_enabled">;
}  // namespace DATFields

namespace SCRFields {
inline constexpr auto showSetup = kField<SlotId::SCR, "show_setup">;
inline constexpr auto displayMode = kField<SlotId::SCR, "display_mode">;
inline constexpr auto screenWidth = kField<SlotId::SCR, "screen_width">;
inline constexpr auto screenHeight = kField<SlotId::SCR, "screen_height">;
// The layout's centring rule looks at the sum of the two positions, so 0 and 0 centre the window,
// but so do 40 and -40. A reader has to fetch both fields before placing anything.
inline constexpr auto windowX = kField<SlotId::SCR, "window_x">;
inline constexpr auto windowY = kField<SlotId::SCR, "window_y">;
inline constexpr auto borderPercent = kField<SlotId::SCR, "border_percent">;
inline constexpr auto quitKey = kField<SlotId::SCR, "quit_key">;
// Red sits in the lowest byte: 255 is pure red and 255 * 65536 = 16711680 pure blue. A colour
// written as 0xRRGGBB therefore has its red and blue swapped here.
inline constexpr auto clearColour = kField<SlotId::SCR, "clear_colour">;
// Three slots have a field of this key, and 0 differs between them: here it stands for black, in
// LG0 for the sprite's default, and in R3D it means that no colour is left out.
inline constexpr auto transparentColour = kField<SlotId::SCR, "transparent_colour">;
inline constexpr auto nativeSurface = kField<SlotId::SCR, "native_surface">;
inline constexpr auto frameRate = kField<SlotId::SCR, "frame_rate">;
// The slot's one text field: 20 bytes from offset 48, of which one is needed for the closing NUL,
// hence 19 characters.
inline constexpr auto title = kField<SlotId::SCR, "title">;
}  // namespace SCRFields

namespace STAFields {
inline constexpr auto starCount = kField<SlotId::STA, "star_count">;
inline constexpr auto layers = kField<SlotId::STA, "layers">;
inline constexpr auto mode = kField<SlotId::STA, "mode">;
// The unit depends on mode. In mode 1 a value of 6 turns the direction once in 720 / 6 = 120
// frames; in the 3D modes the same 6 is 0.06 radians per frame.
inline constexpr auto speed = kField<SlotId::STA, "speed">;
inline constexpr auto rotateX = kField<SlotId::STA, "rotate_x">;
inline constexpr auto rotateY = kField<SlotId::STA, "rotate_y">;
inline constexpr auto rotateZ = kField<SlotId::STA, "rotate_z">;
inline constexpr auto usePicture = kField<SlotId::STA, "use_picture">;
// The layout gives this field width 0, which the compiled place turns into the slot's payload
// capacity less 32, the bytes from the picture's offset to the end.
inline constexpr auto picture = kField<SlotId::STA, "picture">;
}  // namespace STAFields

namespace RASFields {
inline constexpr auto colour = kField<SlotId::RAS, "colour">;
inline constexpr auto scrollSpeed = kField<SlotId::RAS, "scroll_speed">;
inline constexpr auto picture = kField<SlotId::RAS, "picture">;
}  // namespace RASFields

namespace COPFields {
inline constexpr auto barCount = kField<SlotId::COP, "bar_count">;
inline constexpr auto speed = kField<SlotId::COP, "speed">;
inline constexpr auto height = kField<SlotId::COP, "height">;
inline constexpr auto colour = kField<SlotId::COP, "colour">;
inline constexpr auto baseColour = kField<SlotId::COP, "base_colour">;
inline constexpr auto tableLayout = kField<SlotId::COP, "table_layout">;
inline constexpr auto scrollSpeed = kField<SlotId::COP, "scroll_speed">;
inline constexpr auto waveHeight = kField<SlotId::COP, "wave_height">;
inline constexpr auto waveStep = kField<SlotId::COP, "wave_step">;
inline constexpr auto shakeWidth = kField<SlotId::COP, "shake_width">;
inline constexpr auto shakeStep = kField<SlotId::COP, "shake_step">;
inline constexpr auto notRead = kField<SlotId::COP, "not_read">;
// Four bytes wide, exactly the three letters REF and their NUL, so the first reflection setting
// follows at the aligned offset 52.
inline constexpr auto subBlockTag = kField<SlotId::COP, "sub_block_tag">;
inline constexpr auto autoLayout = kField<SlotId::COP, "auto_layout">;
inline constexpr auto sourceTop = kField<SlotId::COP, "source_top">;
inline constexpr auto sourceHeight = kField<SlotId::COP, "source_height">;
inline constexpr auto reflectionHeight = kField<SlotId::COP, "reflection_height">;
inline constexpr auto opacity = kField<SlotId::COP, "opacity">;
inline constexpr auto targetTop = kField<SlotId::COP, "target_top">;
inline constexpr auto tintColour = kField<SlotId::COP, "tint_colour">;
}  // namespace COPFields

namespace TXTFields {
// A field of the array's records: the place carries offset 0, stride 5120 and count 8, so scroller
// 3 has its kind at 3 * 5120 = 15360. A valid record number runs from 0 to 7.
inline constexpr auto kind = kField<SlotId::TXT, "kind">;
inline constexpr auto speed = kField<SlotId::TXT, "speed">;
inline constexpr auto y = kField<SlotId::TXT, "y">;
inline constexpr auto colourSpeed = kField<SlotId::TXT, "colour_speed">;
// Width 5104 covers one record only. The text of scroller 2 starts at 2 * 5120 + 16 = 10256 and
// ends at 15360, where the kind of scroller 3 begins.
inline constexpr auto text = kField<SlotId::TXT, "text">;
}  // namespace TXTFields

namespace SINFields {
inline constexpr auto amplitude = kField<SlotId::SIN, "amplitude">;
inline constexpr auto waveSpeed = kField<SlotId::SIN, "wave_speed">;
inline constexpr auto y = kField<SlotId::SIN, "y">;
inline constexpr auto scrollSpeed = kField<SlotId::SIN, "scroll_speed">;
inline constexpr auto colourSpeed = kField<SlotId::SIN, "colour_speed">;
inline constexpr auto text = kField<SlotId::SIN, "text">;
}  // namespace SINFields

namespace RGIFields {
inline constexpr auto scheduleLength = kField<SlotId::RGI, "schedule_length">;
// With 40 units a step lasts 40 * 25 = 1000 milliseconds; the schedule length and the start and
// end steps all count in steps of this length.
inline constexpr auto stepUnits = kField<SlotId::RGI, "step_units">;
inline constexpr auto infoOverlay = kField<SlotId::RGI, "info_overlay">;
inline constexpr auto fadeBetweenRounds = kField<SlotId::RGI, "fade_between_rounds">;
// The records begin behind the 16 bytes of schedule settings, so entry 5 has its layer type at 16
// + 5 * 16 = 96. The four settings themselves have stride 0 and count 1.
inline constexpr auto layerType = kField<SlotId::RGI, "layer_type">;
inline constexpr auto on = kField<SlotId::RGI, "on">;
inline constexpr auto startStep = kField<SlotId::RGI, "start_step">;
// Zero means that the layer is never hidden, not that it ends at once, so a test against the
// current step has to set 0 apart first.
inline constexpr auto endStep = kField<SlotId::RGI, "end_step">;
}  // namespace RGIFields

namespace MUSFields {
inline constexpr auto songNumber = kField<SlotId::MUS, "song_number">;
// The sign carries meaning: a negative length says that the data bytes spell a file path.
// Converting it to an unsigned size before testing the sign would make it a huge length.
inline constexpr auto length = kField<SlotId::MUS, "length">;
inline constexpr auto data = kField<SlotId::MUS, "data">;
}  // namespace MUSFields

namespace F08Fields {
// The picture is the whole slot: offset 0, width the payload capacity. No field of the slot stores
// its length, so the width is a bound and not the picture's size.
inline constexpr auto picture = kField<SlotId::F08, "picture">;
}  // namespace F08Fields

namespace F16Fields {
inline constexpr auto picture = kField<SlotId::F16, "picture">;
}  // namespace F16Fields

namespace F32Fields {
inline constexpr auto picture = kField<SlotId::F32, "picture">;
}  // namespace F32Fields

namespace FXTFields {
// The three font constants have this same type DataField and the same offset 0, so the compiler
// accepts one where another is meant; what tells them apart is the slot inside the place.
inline constexpr auto picture = kField<SlotId::FXT, "picture">;
}  // namespace FXTFields

namespace LG0Fields {
inline constexpr auto mode = kField<SlotId::LG0, "mode">;
inline constexpr auto transparentColour = kField<SlotId::LG0, "transparent_colour">;
inline constexpr auto x = kField<SlotId::LG0, "x">;
inline constexpr auto y = kField<SlotId::LG0, "y">;
inline constexpr auto fade = kField<SlotId::LG0, "fade">;
inline constexpr auto fadeStep = kField<SlotId::LG0, "fade_step">;
inline constexpr auto fadeLimit = kField<SlotId::LG0, "fade_limit">;
inline constexpr auto driftX = kField<SlotId::LG0, "drift_x">;
inline constexpr auto driftY = kField<SlotId::LG0, "drift_y">;
inline constexpr auto pause = kField<SlotId::LG0, "pause">;
// Decides what data holds: with 0 a picture, otherwise a movie file whose length and extension are
// in the next two fields. Read it before the data.
inline constexpr auto movie = kField<SlotId::LG0, "movie">;
inline constexpr auto movieLength = kField<SlotId::LG0, "movie_length">;
inline constexpr auto extension = kField<SlotId::LG0, "extension">;
inline constexpr auto data = kField<SlotId::LG0, "data">;
}  // namespace LG0Fields

namespace BAKFields {
inline constexpr auto xSpeed = kField<SlotId::BAK, "x_speed">;
inline constexpr auto xMode = kField<SlotId::BAK, "x_mode">;
inline constexpr auto ySpeed = kField<SlotId::BAK, "y_speed">;
inline constexpr auto yMode = kField<SlotId::BAK, "y_mode">;
inline constexpr auto mirror = kField<SlotId::BAK, "mirror">;
inline constexpr auto placement = kField<SlotId::BAK, "placement">;
inline constexpr auto picture = kField<SlotId::BAK, "picture">;
}  // namespace BAKFields

namespace MSKFields {
inline constexpr auto picture = kField<SlotId::MSK, "picture">;
}  // namespace MSKFields

namespace SKWFields {
inline constexpr auto offsetX = kField<SlotId::SKW, "offset_x">;
inline constexpr auto offsetY = kField<SlotId::SKW, "offset_y">;
inline constexpr auto sizePercentage = kField<SlotId::SKW, "size_percentage">;
inline constexpr auto keyColour = kField<SlotId::SKW, "key_colour">;
inline constexpr auto picture = kField<SlotId::SKW, "picture">;
}  // namespace SKWFields

namespace RUNFields {
inline constexpr auto target = kField<SlotId::RUN, "target">;
}  // namespace RUNFields

namespace KEYFields {
// Record k belongs to key F(k+1): F4 is record 3, at 3 * 260 = 780. Using the key's own number as
// k would pick the next key's track, and for F10 leave the array.
inline constexpr auto path = kField<SlotId::KEY, "path">;
}  // namespace KEYFields

namespace PGEFields {
inline constexpr auto left = kField<SlotId::PGE, "left">;
inline constexpr auto top = kField<SlotId::PGE, "top">;
inline constexpr auto pageMode = kField<SlotId::PGE, "page_mode">;
inline constexpr auto alignment = kField<SlotId::PGE, "alignment">;
// Holds one less than the number of lines, so 24 lines are stored as 23, and 0 still gives a page
// of one line.
inline constexpr auto lastLine = kField<SlotId::PGE, "last_line">;
inline constexpr auto holdTime = kField<SlotId::PGE, "hold_time">;
inline constexpr auto fontSize = kField<SlotId::PGE, "font_size">;
inline constexpr auto lastPage = kField<SlotId::PGE, "last_page">;
inline constexpr auto speed = kField<SlotId::PGE, "speed">;
inline constexpr auto alphaStep = kField<SlotId::PGE, "alpha_step">;
inline constexpr auto startFlags = kField<SlotId::PGE, "start_flags">;
inline constexpr auto bottom = kField<SlotId::PGE, "bottom">;
inline constexpr auto text = kField<SlotId::PGE, "text">;
}  // namespace PGEFields

namespace ZINFields {
inline constexpr auto fontSize = kField<SlotId::ZIN, "font_size">;
inline constexpr auto rotateMode = kField<SlotId::ZIN, "rotate_mode">;
// Any non-zero value selects the ramp. With five letters, last is 4 and letter 2 gets 55 + 200 * 2
// / 4 = 155; the first letter gets 55 and the last 255.
inline constexpr auto alphaRamp = kField<SlotId::ZIN, "alpha_ramp">;
inline constexpr auto zoomMode = kField<SlotId::ZIN, "zoom_mode">;
inline constexpr auto step = kField<SlotId::ZIN, "step">;
inline constexpr auto gap = kField<SlotId::ZIN, "gap">;
inline constexpr auto amplitude = kField<SlotId::ZIN, "amplitude">;
inline constexpr auto x0 = kField<SlotId::ZIN, "x0">;
inline constexpr auto y0 = kField<SlotId::ZIN, "y0">;
inline constexpr auto xScale = kField<SlotId::ZIN, "x_scale">;
inline constexpr auto yScale = kField<SlotId::ZIN, "y_scale">;
inline constexpr auto text = kField<SlotId::ZIN, "text">;
}  // namespace ZINFields

namespace T3DFields {
inline constexpr auto shapeName = kField<SlotId::T3D, "shape_name">;
inline constexpr auto swingXAmplitude = kField<SlotId::T3D, "swing_x_amplitude">;
inline constexpr auto swingYAmplitude = kField<SlotId::T3D, "swing_y_amplitude">;
inline constexpr auto colourMode = kField<SlotId::T3D, "colour_mode">;
inline constexpr auto swingXStep = kField<SlotId::T3D, "swing_x_step">;
inline constexpr auto swingYStep = kField<SlotId::T3D, "swing_y_step">;
// Degrees here, hundredths of a radian in VEC and Bobs3DO, radians in R3D: the value 1 is 1
// degree, about 0.57 degrees and about 57 degrees per frame respectively, so spins cannot be
// copied between slots unchanged.
inline constexpr auto spinXStep = kField<SlotId::T3D, "spin_x_step">;
inline constexpr auto spinYStep = kField<SlotId::T3D, "spin_y_step">;
inline constexpr auto spinZStep = kField<SlotId::T3D, "spin_z_step">;
}  // namespace T3DFields

namespace VECFields {
inline constexpr auto xPosition = kField<SlotId::VEC, "x_position">;
inline constexpr auto yPosition = kField<SlotId::VEC, "y_position">;
inline constexpr auto zPosition = kField<SlotId::VEC, "z_position">;
// The spins lie in the order x, y, z at 12, 16 and 20. Bobs3DO keeps z, y, x at the same three
// offsets, so code shared by both must go by the names.
inline constexpr auto spinX = kField<SlotId::VEC, "spin_x">;
inline constexpr auto spinY = kField<SlotId::VEC, "spin_y">;
inline constexpr auto spinZ = kField<SlotId::VEC, "spin_z">;
inline constexpr auto swingXStep = kField<SlotId::VEC, "swing_x_step">;
inline constexpr auto swingYStep = kField<SlotId::VEC, "swing_y_step">;
inline constexpr auto swingZStep = kField<SlotId::VEC, "swing_z_step">;
inline constexpr auto shading = kField<SlotId::VEC, "shading">;
inline constexpr auto outlineMode = kField<SlotId::VEC, "outline_mode">;
inline constexpr auto descriptionLength = kField<SlotId::VEC, "description_length">;
inline constexpr auto descriptionText = kField<SlotId::VEC, "description_text">;
}  // namespace VECFields

namespace FBBFields {
inline constexpr auto count = kField<SlotId::FBB, "count">;
inline constexpr auto size = kField<SlotId::FBB, "size">;
// A percentage, unlike the 0..255 of the other opacity fields: 100 comes out at 255 and 20 at 51.
inline constexpr auto opacity = kField<SlotId::FBB, "opacity">;
inline constexpr auto spin = kField<SlotId::FBB, "spin">;
inline constexpr auto floorLift = kField<SlotId::FBB, "floor_lift">;
inline constexpr auto wallColour = kField<SlotId::FBB, "wall_colour">;
inline constexpr auto floorColour = kField<SlotId::FBB, "floor_colour">;
inline constexpr auto mirror = kField<SlotId::FBB, "mirror">;
inline constexpr auto frames = kField<SlotId::FBB, "frames">;
inline constexpr auto frameDelay = kField<SlotId::FBB, "frame_delay">;
inline constexpr auto picture = kField<SlotId::FBB, "picture">;
}  // namespace FBBFields

namespace FGLFields {
inline constexpr auto size = kField<SlotId::FGL, "size">;
// Zero asks for centring here, whereas LG0 uses -1, so the lens cannot be told to start exactly at
// the left edge.
inline constexpr auto x = kField<SlotId::FGL, "x">;
inline constexpr auto y = kField<SlotId::FGL, "y">;
inline constexpr auto opacity = kField<SlotId::FGL, "opacity">;
inline constexpr auto xSpeed = kField<SlotId::FGL, "x_speed">;
inline constexpr auto ySpeed = kField<SlotId::FGL, "y_speed">;
}  // namespace FGLFields

namespace C64Fields {
inline constexpr auto mode = kField<SlotId::C64, "mode">;
inline constexpr auto y = kField<SlotId::C64, "y">;
inline constexpr auto height = kField<SlotId::C64, "height">;
inline constexpr auto speed = kField<SlotId::C64, "speed">;
inline constexpr auto picture = kField<SlotId::C64, "picture">;
}  // namespace C64Fields

namespace R3DFields {
inline constexpr auto objectType = kField<SlotId::R3D, "object_type">;
inline constexpr auto cullMode = kField<SlotId::R3D, "cull_mode">;
inline constexpr auto transparentColour = kField<SlotId::R3D, "transparent_colour">;
inline constexpr auto borderViewport = kField<SlotId::R3D, "border_viewport">;
inline constexpr auto fogStart = kField<SlotId::R3D, "fog_start">;
inline constexpr auto fogRange = kField<SlotId::R3D, "fog_range">;
// For object type 3 the value is a tilt and not a position, so code that moves objects has to look
// at objectType first.
inline constexpr auto x = kField<SlotId::R3D, "x">;
inline constexpr auto y = kField<SlotId::R3D, "y">;
inline constexpr auto z = kField<SlotId::R3D, "z">;
inline constexpr auto spinX = kField<SlotId::R3D, "spin_x">;
inline constexpr auto spinY = kField<SlotId::R3D, "spin_y">;
inline constexpr auto spinZ = kField<SlotId::R3D, "spin_z">;
inline constexpr auto scrollU = kField<SlotId::R3D, "scroll_u">;
inline constexpr auto scrollV = kField<SlotId::R3D, "scroll_v">;
inline constexpr auto textureTurn = kField<SlotId::R3D, "texture_turn">;
inline constexpr auto angleX = kField<SlotId::R3D, "angle_x">;
inline constexpr auto angleY = kField<SlotId::R3D, "angle_y">;
inline constexpr auto angleZ = kField<SlotId::R3D, "angle_z">;
inline constexpr auto texturePicture = kField<SlotId::R3D, "texture_picture">;
}  // namespace R3DFields

namespace SPCFields {
// The textured modes repeat the plain ones six higher: 8 draws mode 2 with the picture, so mode %
// 6 is the shape and mode >= 6 the texture.
inline constexpr auto mode = kField<SlotId::SPC, "mode">;
inline constexpr auto barColour = kField<SlotId::SPC, "bar_colour">;
inline constexpr auto backgroundColour = kField<SlotId::SPC, "background_colour">;
inline constexpr auto opacity = kField<SlotId::SPC, "opacity">;
inline constexpr auto gain = kField<SlotId::SPC, "gain">;
inline constexpr auto updateInterval = kField<SlotId::SPC, "update_interval">;
inline constexpr auto x = kField<SlotId::SPC, "x">;
inline constexpr auto y = kField<SlotId::SPC, "y">;
inline constexpr auto widthFactor = kField<SlotId::SPC, "width_factor">;
inline constexpr auto heightFactor = kField<SlotId::SPC, "height_factor">;
inline constexpr auto watchFlag = kField<SlotId::SPC, "watch_flag">;
// Bounded at 3072 bytes rather than running to the end of the slot, as the picture follows at 44 +
// 3072 = 3116. The image lies there as it is, never as a packed block.
inline constexpr auto library = kField<SlotId::SPC, "library">;
inline constexpr auto picture = kField<SlotId::SPC, "picture">;
}  // namespace SPCFields

namespace Bobs3DOFields {
inline constexpr auto xPosition = kField<SlotId::Bobs3DO, "x_position">;
inline constexpr auto yPosition = kField<SlotId::Bobs3DO, "y_position">;
inline constexpr auto zPosition = kField<SlotId::Bobs3DO, "z_position">;
inline constexpr auto spinZ = kField<SlotId::Bobs3DO, "spin_z">;
inline constexpr auto spinY = kField<SlotId::Bobs3DO, "spin_y">;
inline constexpr auto spinX = kField<SlotId::Bobs3DO, "spin_x">;
inline constexpr auto swingXStep = kField<SlotId::Bobs3DO, "swing_x_step">;
inline constexpr auto swingYStep = kField<SlotId::Bobs3DO, "swing_y_step">;
inline constexpr auto swingZStep = kField<SlotId::Bobs3DO, "swing_z_step">;
inline constexpr auto descriptionLength = kField<SlotId::Bobs3DO, "description_length">;
inline constexpr auto descriptionText = kField<SlotId::Bobs3DO, "description_text">;
}  // namespace Bobs3DOFields

namespace Bobs3DBFields {
// One picture per record of 10240 bytes. The open-ended width stops at the record and not at the
// slot: bob 7 lies at 7 * 10240 = 71680 and may use 10240 bytes.
inline constexpr auto picture = kField<SlotId::Bobs3DB, "picture">;
}  // namespace Bobs3DBFields

namespace MDLFields {
inline constexpr auto image = kField<SlotId::MDL, "image">;
}  // namespace MDLFields

namespace FINFields {
inline constexpr auto version = kField<SlotId::FIN, "version">;
}  // namespace FINFields

}  // namespace brontavel
