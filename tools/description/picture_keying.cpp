/*
 * Gives the transparent pixels of pictures in a block the one colour the player leaves out, and
 * warns of transparency that no colour covers. Keying goes through a fixed table of picture and
 * colour pairs and rewrites fields in place; the warning pass walks the whole slot layout and only
 * reads. Keying belongs first, because the warnings take transparency left in a keyed field to
 * mean that its colour is 0. Both decode the bytes as the player sees them and use the same
 * opacity threshold.
 */
#include "picture_keying.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "asset_checks.h"
#include "core/pack.h"
#include "core/slot_fields.h"
#include "core/slot_layout.h"
#include "core/slots.h"
#include "pack_error.h"
#include "platform/picture.h"

namespace brontavel::pack {
namespace {

// A picture field whose pixels of one colour the player leaves out, and where that colour is.
struct KeyedPicture {
  DataField picture;
  const char* pictureKey;
  ColourField colour;
  const char* colourKey;
  bool zeroIsBlack;  // 0 keeps the sprite's own transparent colour, black; else 0 keys none
};

// The BAK, MSK and STA pictures all take their colour from the SCR slot, so a change to that one
// value affects all three.
constexpr KeyedPicture kKeyedPictures[] = {
    {LG0Fields::data, "velqlg0.data", LG0Fields::transparentColour, "velqlg0.transparent_colour", true},
    {BAKFields::picture, "velqbak.picture", SCRFields::transparentColour, "velqscr.transparent_colour", true},
    {MSKFields::picture, "velqmsk.picture", SCRFields::transparentColour, "velqscr.transparent_colour", true},
    {STAFields::picture, "velqsta.picture", SCRFields::transparentColour, "velqscr.transparent_colour", true},
    {R3DFields::texturePicture, "velqr3d.texture_picture", R3DFields::transparentColour,
     "velqr3d.transparent_colour", false},
};

// The keyed picture a field of the layout is, if any.
const KeyedPicture* keyedPictureAt(SlotId slot, uint32_t offset) {
  for (const KeyedPicture& keyed : kKeyedPictures)
    if (keyed.picture.slot == slot && keyed.picture.offset == offset) return &keyed;
  return nullptr;
}

// The length of the picture file a field holds: up to its last byte that is not 0 (a PNG ends
// in its IEND chunk's check value, a GIF in its trailer byte).
size_t storedLength(const std::vector<uint8_t>& bytes) {
  // The search runs from the end, and the distance from the hit to rend counts the bytes up to and
  // including it: 5 0 7 0 0 gives 3, all zeros give 0.
  const auto last = std::find_if(bytes.rbegin(), bytes.rend(), [](uint8_t byte) { return byte != 0; });
  return static_cast<size_t>(bytes.rend() - last);
}

// opacity has one byte per pixel, in the order of picture.pixels, so one index serves both.
struct Transparency {
  Surface picture;
  std::vector<uint8_t> opacity;
  size_t transparentPixels = 0;
};

// The picture a field holds and how many of its pixels are transparent; 0 of them for a
// picture without alpha or a transparent index.
Transparency transparencyOf(const std::vector<uint8_t>& bytes) {
  Transparency found;
  // Bytes that do not decode, such as an empty field, report 0 transparent pixels, so both callers
  // pass over them.
  if (!DecodePictureOpacity(bytes.data(), bytes.size(), found.picture, found.opacity)) return found;
  found.transparentPixels = static_cast<size_t>(std::count_if(
      found.opacity.begin(), found.opacity.end(), [](uint8_t alpha) { return alpha < kTransparentBelow; }));
  return found;
}

bool isPacked(const uint8_t* bytes, size_t width) {
  // The width test comes first, so that the comparison never reads past a narrow field.
  return width >= 8 && std::memcmp(bytes, kProductPrefix, 4) == 0;
}

std::string colourName(uint32_t colour) {
  char name[8];
  // Seven characters and the closing 0 fill the array exactly. Red is the lowest byte, so 0x0000FF
  // is written #FF0000.
  std::snprintf(name, sizeof name, "#%02X%02X%02X", colour & 255, (colour >> 8) & 255, (colour >> 16) & 255);
  return name;
}

}  // namespace

// Works field by field: when a later picture throws, the earlier ones have already been rewritten
// in block.
std::vector<std::string> KeyTransparentPixels(uint8_t* block) {
  Slots slots(block);
  std::vector<std::string> notes;
  for (const KeyedPicture& keyed : kKeyedPictures) {
    // The top byte is dropped, so a value with only that byte set counts as 0 below.
    const uint32_t colour = slots.colour(keyed.colour) & 0xFFFFFF;
    if (colour == 0 && !keyed.zeroIsBlack) continue;
    if (keyed.picture.slot == SlotId::LG0 && slots.int32(LG0Fields::movie) != 0) continue;
    uint8_t* field = slots.data(keyed.picture);
    const std::vector<uint8_t> stored(field, field + keyed.picture.width);
    const bool packed = isPacked(field, keyed.picture.width);
    const std::vector<uint8_t> bytes = AsThePlayerSees(stored);
    Transparency found = transparencyOf(bytes);
    // A picture with nothing to key keeps its stored bytes exactly; it is not encoded again.
    if (found.transparentPixels == 0) continue;
    // The slot's colour has red in its lowest byte, a Surface pixel has it in bits 16 to 23, so
    // red and blue change places: 0x123456 becomes 0x563412.
    const uint32_t pixel = ((colour & 255) << 16) | (colour & 0xFF00) | (colour >> 16);
    for (size_t i = 0; i < found.opacity.size(); ++i)
      if (found.opacity[i] < kTransparentBelow) found.picture.pixels[i] = pixel;
    const std::vector<uint8_t> png = EncodePng(found.picture);
    // The picture goes back in the form it was found in, and the width limit applies to that form:
    // a packed picture's PNG may itself be larger than the field.
    const std::vector<uint8_t> store = packed ? MakePackedBlock(png.data(), png.size()) : png;
    // Tested before the field is cleared, so a picture that does not fit leaves its own field
    // untouched.
    if (png.empty() || store.size() > keyed.picture.width) {
      throw PackError(std::string(keyed.pictureKey) + ": the picture with its transparent pixels given the " +
                      "transparent colour is " + std::to_string(store.size()) + " bytes as a PNG" +
                      (packed ? " packed" : "") + ", the field holds " + std::to_string(keyed.picture.width) +
                      ": store it without transparency, its background in " + colourName(colour));
    }
    // The logo's length follows its picture when it was the picture's own, so that a dump
    // takes the whole new picture.
    if (keyed.picture.slot == SlotId::LG0 && !packed &&
        slots.int32(LG0Fields::movieLength) == static_cast<int32_t>(storedLength(bytes))) {
      slots.setInt32(LG0Fields::movieLength, static_cast<int32_t>(store.size()));
    }
    // Clearing the full width removes the tail of a longer old picture; storedLength relies on
    // zeros after the last byte.
    std::memset(field, 0, keyed.picture.width);
    std::memcpy(field, store.data(), store.size());
    notes.push_back(std::string(keyed.pictureKey) + ": its " + std::to_string(found.transparentPixels) +
                    " transparent pixels are given the transparent colour " + colourName(colour) + " (" +
                    keyed.colourKey + (colour == 0 ? " is 0: black" : "") + "), so they are not drawn");
  }
  return notes;
}

void WarnOfUnkeyedTransparency(const uint8_t* block, std::vector<PackWarning>& warnings) {
  // Slots takes a writable pointer, hence the cast; this function only reads through it.
  const Slots slots(const_cast<uint8_t*>(block));
  auto check = [&](SlotId slot, const SlotField& field, uint32_t offset, size_t width, const std::string& table) {
    if (field.kind != FieldKind::Data ||
        (field.content != DataContent::Picture && field.content != DataContent::PictureUnlessMovie))
      return;
    // offset counts from the start of the slot's payload, for plain fields and array elements
    // alike.
    const uint8_t* at = slots.payload(slot) + offset;
    const Transparency found = transparencyOf(AsThePlayerSees(std::vector<uint8_t>(at, at + width)));
    if (found.transparentPixels == 0) return;
    const KeyedPicture* keyed = keyedPictureAt(slot, offset);
    const std::string count = std::to_string(found.transparentPixels);
    if (keyed) {
      // Left with transparent pixels only where the slot's colour keys none.
      warnings.push_back({table, std::string(field.key),
                          "has " + count + " transparent pixels, but " + keyed->colourKey +
                              " is 0 (none): the player draws them in the colour stored under them; "
                              "give a transparent colour to leave them out"});
    } else {
      warnings.push_back({table, std::string(field.key),
                          "has " + count + " transparent pixels, but this slot has no transparent colour: "
                          "the player draws them in the colour stored under them"});
    }
  };
  for (const SlotLayout& layout : kSlotLayouts) {
    const std::string table = TableName(layout.id);
    for (const SlotField& field : layout.fields)
      check(layout.id, field, field.offset, FieldWidth(field, payloadCapacity(layout.id)), table);
    for (const SlotArray& array : layout.arrays) {
      // An element's field lies at array offset + i * stride + field offset: with 16, 40 and 4,
      // element 2 has it at 100. The warning names the element by the same index, counted from 0.
      for (uint32_t i = 0; i < array.count; ++i) {
        for (const SlotField& field : array.fields)
          check(layout.id, field, array.offset + i * array.stride + field.offset, FieldWidth(field, array.stride),
                table + "." + std::string(array.key) + "[" + std::to_string(i) + "]");
      }
    }
  }
}

}  // namespace brontavel::pack
