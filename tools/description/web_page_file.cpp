/*
 * Carries a demo's slot block in and out of web pages and tells what a page cannot play of it.
 * Reading and filling both start from FindPageSlotText: SlotBlockOf decodes the text it finds, or
 * searches for a binary block when there is none, while PageHolding puts newly encoded text in its
 * place. DefaultPagePath finds the template to fill. CheckForWebPage looks at the block alone and
 * needs no page.
 */
#include "web_page_file.h"

#include <strings.h>

#include <cstring>
#include <filesystem>

#include "core/slot_fields.h"
#include "core/slots.h"
#include "core/web_page.h"
#include "music/library_images.h"
#include "pack_error.h"
#include "player_file.h"

namespace brontavel::pack {
namespace {

// Letter case is ignored, so "DEMO.HTM" ends with ".htm". The size test comes first because a
// shorter text would put the pointer before its start.
bool EndsWith(const std::string& text, const char* tail) {
  const size_t length = std::strlen(tail);
  return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, tail) == 0;
}

// A field counts as filled once one byte differs from zero. CheckForWebPage asks this first, so a
// demo with nothing in the field gets no warning about a foreign image.
bool HoldsBytes(const Slots& slots, DataField field) {
  const uint8_t* data = slots.data(field);
  for (uint32_t i = 0; i < field.width; ++i) {
    if (data[i] != 0) return true;
  }
  return false;
}

}  // namespace

bool NamesWebPage(const std::string& path) {
  return EndsWith(path, ".html") || EndsWith(path, ".htm");
}

std::vector<uint8_t> SlotBlockOf(const InputFile& file, const std::string& path) {
  // The bytes decide, not the name: a page saved under another ending is still read as a page.
  const std::optional<PageSlotText> text = FindPageSlotText(file.bytes.data(), file.bytes.size());
  if (!text) {
    const size_t start = FindSlotBlock(file.bytes, path);
    return std::vector<uint8_t>(file.bytes.begin() + start,
                                file.bytes.begin() + start + kSlotBlockSize);
  }
  std::vector<uint8_t> block;
  std::string error;
  if (!DecodePageSlots(reinterpret_cast<const char*>(file.bytes.data()) + text->offset,
                       text->length, block, error))
    throw PackError(path + ": a web page whose demo cannot be read: " + error);
  return block;
}

std::string DefaultPagePath() {
  constexpr const char* kName = "brontavel-blank.html";
  if (std::string path = FindProgram(kName); !path.empty()) return path;
  const std::filesystem::path self = ProgramFolder();
  // From build/native/src the two parents lead to build, and the candidate becomes build/web/src.
  const std::filesystem::path web = self.parent_path().parent_path() / "web" / "src" / kName;
  // With an error code is_regular_file returns false instead of throwing, so a folder that cannot
  // be read ends in the PackError below.
  std::error_code error;
  if (std::filesystem::is_regular_file(web, error)) return web.string();
  throw PackError(std::string("no web page template: ") + kName + " is neither beside " +
                  self.string() + " nor in " + web.parent_path().string() +
                  " (cmake --preset web && cmake --build build/web builds it); name one with "
                  "--player");
}

std::vector<uint8_t> PageHolding(const uint8_t* block, const InputFile& page) {
  const std::optional<PageSlotText> text = FindPageSlotText(page.bytes.data(), page.bytes.size());
  if (!text) return {};
  const std::string encoded = EncodePageSlots(block);
  // The new encoding may differ in length from the old text, so the page is joined from the part
  // before it, the encoding and the part after it.
  std::vector<uint8_t> bytes(page.bytes.begin(), page.bytes.begin() + text->offset);
  bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  bytes.insert(bytes.end(), page.bytes.begin() + text->offset + text->length, page.bytes.end());
  return bytes;
}

void CheckForWebPage(const uint8_t* block, const std::string& demo,
                     std::vector<PackWarning>& warnings) {
  const Slots slots(const_cast<uint8_t*>(block));
  if (slots.int32(LG0Fields::movie) != 0) {
    throw PackError(demo + ": velqlg0.movie: is on, but a web page plays no movies (it carries "
                    "no video decoders); give the logo a picture, or pack a player instead of "
                    "a page");
  }
  // A page runs no machine code: in place of this project's own images it runs the same
  // libraries compiled into it, and any other image not at all.
  if (HoldsBytes(slots, MDLFields::image) &&
      !HoldsLibraryImage(slots.data(MDLFields::image), MDLFields::image.width,
                         kPlayerLibraryImage)) {
    warnings.push_back({"velqmdl", "image",
                        "is not Brontavel's own music-player library, the only one a web page "
                        "plays: the page plays without music"});
  }
  if (HoldsBytes(slots, SPCFields::library) &&
      !HoldsLibraryImage(slots.data(SPCFields::library), SPCFields::library.width,
                         kSpectrumLibraryImage)) {
    warnings.push_back({"velqspc", "library",
                        "is not Brontavel's own spectrum library, the only one a web page "
                        "runs: the page shows no spectrum"});
  }
}

}  // namespace brontavel::pack
