/*
 * Gets the slot block out of a file on disk. The file is first tried as a web page that carries
 * the demo as text, which is decoded; otherwise its bytes are searched for the slot tags, whose
 * number and spacing must match the slot layout before kSlotBlockSize bytes are copied out. Each
 * failure gives an empty vector and sets error.
 */
#include "core/slot_file.h"

#include <string_view>

#include "core/paths.h"
#include "core/slots.h"
#include "core/web_page.h"

namespace brontavel {

std::optional<size_t> FindSlotBlock(const uint8_t* file, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(file), size);
  std::optional<size_t> first;
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotId id = static_cast<SlotId>(i);
    const std::string tag = slotTag(id);
    const size_t at = bytes.find(tag);
    // Searching on from at + 1 finds a second copy of the tag; the block's place would then be
    // ambiguous, so the whole search gives up.
    if (at == std::string_view::npos || bytes.find(tag, at + 1) != std::string_view::npos)
      return std::nullopt;
    if (!first) first = at;
    if (at != *first + slotOffset(id)) return std::nullopt;
  }
  // The tags can all fit while the last slot's payload is cut short.
  if (*first + kSlotBlockSize > size) return std::nullopt;
  return first;
}

std::vector<uint8_t> ReadSlotBlockFromFile(const std::string& path, std::string& error) {
  // A player file is a few megabytes of program and slots; far more is not one.
  constexpr size_t kLargestPlayer = size_t{1} << 30;
  std::string reason;
  const std::vector<uint8_t> file = ReadRegularFile(path, kLargestPlayer, reason);
  if (!reason.empty()) {
    error = reason;
    return {};
  }
  if (const std::optional<PageSlotText> text = FindPageSlotText(file.data(), file.size())) {
    std::vector<uint8_t> block;
    if (!DecodePageSlots(reinterpret_cast<const char*>(file.data()) + text->offset, text->length,
                         block, reason)) {
      error = path + ": a web page whose demo cannot be read: " + reason;
      return {};
    }
    return block;
  }
  const std::optional<size_t> at = FindSlotBlock(file.data(), file.size());
  if (!at) {
    error = path + ": not a player file (its 32 slot tags are not each found once, in order)";
    return {};
  }
  return std::vector<uint8_t>(file.begin() + *at, file.begin() + *at + kSlotBlockSize);
}

}  // namespace brontavel
