// What a packed demo would not show: an effect switched on that no schedule entry draws, a
// schedule entry whose effect is off, a scroller without its font, music without the
// library that plays it. Each is one warning naming the table and key to look at; the pack
// prints them (and refuses with --strict), an editor can show them beside the fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brontavel::pack {

struct PackWarning {
  std::string table;    // the slot table, e.g. "velqdat" or "velqrgi.entry[3]"
  std::string key;      // the key in it, e.g. "starfield_enabled"
  std::string message;  // what is wrong and what would fix it, one line
};

// "velqdat.starfield_enabled: is on, but ..."
std::string WarningLine(const PackWarning& warning);

// Every warning for the demo in block (a whole slot block of kSlotBlockSize bytes): the
// schedule's first, then missing assets, then missing fonts.
std::vector<PackWarning> WarningsFor(const uint8_t* block);

}  // namespace brontavel::pack
