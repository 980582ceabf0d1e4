/*
 * Recognises a player by the slot tags in its bytes, and finds programs on disk relative to the
 * running executable. FindSlotBlock searches the whole file for each slot's tag, takes the first
 * slot's tag as the start of the block and holds the tags to their fixed offsets from it.
 * DefaultPlayerPath asks FindProgram, which tries the folders built on ProgramFolder in order.
 * Nothing is cached, so each call looks at the disk again.
 */
#include "player_file.h"

#include <cctype>
#include <cstring>
#include <filesystem>

#include "core/slots.h"
#include "pack_error.h"

namespace brontavel::pack {
namespace {

// How often the tag occurs in the file, and where it occurs first.
size_t countOccurrences(const std::vector<uint8_t>& file, const std::string& tag, size_t& first) {
  size_t count = 0;
  const uint8_t* begin = file.data();
  const uint8_t* end = begin + file.size();
  for (const uint8_t* at = begin; at < end;) {
    const void* found = memmem(at, static_cast<size_t>(end - at), tag.data(), tag.size());
    if (!found) break;
    const uint8_t* hit = static_cast<const uint8_t*>(found);
    if (count == 0) first = static_cast<size_t>(hit - begin);
    ++count;
    // Moving on by one byte, not by the tag's length, counts overlapping hits too: "aa" occurs
    // twice in "aaa".
    at = hit + 1;
  }
  return count;
}

}  // namespace

InputFile ReadPlayerFile(const std::string& path) {
  // Players are a few megabytes; anything far larger is not one.
  constexpr uint64_t kLargestPlayer = uint64_t{512} << 20;
  return ReadInputFile(path, kLargestPlayer, "a player file");
}

size_t FindSlotBlock(const std::vector<uint8_t>& file, const std::string& path) {
  size_t blockStart = 0;
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotId id = static_cast<SlotId>(i);
    const std::string tag = slotTag(id);
    size_t first = 0;
    const size_t count = countOccurrences(file, tag, first);
    const std::string name = tag.substr(0, kSlotTagSize - 1);
    // This comes before any use of first, which stays 0 when the tag is not found.
    if (count != 1) {
      throw PackError(path + ": not a player file: the slot tag " + name + " occurs " +
                      std::to_string(count) + " times (expected exactly once)");
    }
    if (i == 0) blockStart = first;
    // With the block at 4096 and a slot offset of 512, that slot's tag must lie at 4608.
    if (first != blockStart + slotOffset(id)) {
      throw PackError(path + ": not a player file: the slot tag " + name + " is at byte " +
                      std::to_string(first) + ", its slot starts at byte " +
                      std::to_string(blockStart + slotOffset(id)));
    }
  }
  return blockStart;
}

namespace {

// This program's folder and ../src beside it.
std::vector<std::filesystem::path> programFolders() {
  const std::filesystem::path folder = ProgramFolder();
  // The templates of the other systems are installed as data, not as programs of this one.
  return {folder, folder.parent_path() / "src", folder.parent_path() / "share" / "brontavel"};
}

}  // namespace

std::filesystem::path ProgramFolder() {
  // The error_code form keeps a failed read from throwing; the current directory then stands in.
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(".") : self.parent_path();
}

std::string FindProgram(const std::string& name) {
  for (const std::filesystem::path& folder : programFolders()) {
    std::error_code error;
    // A folder that is missing or can't be read counts as not found, and the search goes on.
    if (std::filesystem::is_regular_file(folder / name, error)) return (folder / name).string();
  }
  return {};
}

std::string DefaultPlayerPath(bool windows) {
  const std::string suffix = windows ? ".exe" : "";
  // The name is the outer loop, so a brontavel-blank in a later folder wins over a brontavel
  // beside this program.
  for (const char* name : {"brontavel-blank", "brontavel"}) {
    std::string path = FindProgram(name + suffix);
    if (!path.empty()) return path;
  }
  const std::vector<std::filesystem::path> folders = programFolders();
  throw PackError("no template player: brontavel-blank" + suffix + " or brontavel" + suffix +
                  " is neither in " + folders[0].string() + " nor in " + folders[1].string() +
                  (windows ? " (the windows preset's build puts it there)" : "") + "; name one with --player");
}

bool NamesWindowsProgram(const std::string& path) {
  // On a shorter path size() - 4 would wrap around and substr would throw.
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  // tolower is undefined for negative values, which a plain char may hold for non-ASCII bytes.
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".exe";
}

}  // namespace brontavel::pack
