#include "core/slot_file.h"

#include <fstream>
#include <iterator>
#include <string_view>

#include "core/slots.h"

namespace brontavel {

std::optional<size_t> FindSlotBlock(const uint8_t* file, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(file), size);
  std::optional<size_t> first;
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotId id = static_cast<SlotId>(i);
    const std::string tag = slotTag(id);
    const size_t at = bytes.find(tag);
    if (at == std::string_view::npos || bytes.find(tag, at + 1) != std::string_view::npos)
      return std::nullopt;
    if (!first) first = at;
    if (at != *first + slotOffset(id)) return std::nullopt;
  }
  if (*first + kSlotBlockSize > size) return std::nullopt;
  return first;
}

std::vector<uint8_t> ReadSlotBlockFromFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return {};
  }
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
  const std::optional<size_t> at = FindSlotBlock(file.data(), file.size());
  if (!at) {
    error = path + ": not a player file (its 32 slot tags are not each found once, in order)";
    return {};
  }
  return std::vector<uint8_t>(file.begin() + *at, file.begin() + *at + kSlotBlockSize);
}

}  // namespace brontavel
