// The header of a PSID or RSID tune, checked before the SID decoder sees it. The decoder
// trusts the data offset and the load address it reads there: a wrong one makes it read far
// past the tune's bytes. The editor refuses such a tune with this text; the player, which
// checks the same way, leaves it silent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace brontavel {

// "PSID" or "RSID" in the first four bytes.
bool IsSidTune(const uint8_t* data, size_t size);

// Empty when the SID tune's header holds to its format and fits the bytes given, else what
// is wrong, worded to follow the file's name: "is a SID tune whose ...".
std::string SidHeaderProblem(const uint8_t* data, size_t size);

}  // namespace brontavel
