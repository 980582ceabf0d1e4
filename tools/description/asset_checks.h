// What a data field's asset must be before the editor stores it: a picture that decodes, a
// module the player library reads, a movie the player plays, or a library image that maps on
// this host and exports what the player calls; and what an asset is, by its signature.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/slot_layout.h"
#include "core/slots.h"

namespace brontavel::pack {

// Empty when the asset is fit for the field, else what is wrong with it. A packed block is
// judged by what it unpacks to, as the player sees it.
// fontCell (8, 16 or 32) is the cell size of a font picture, which is then checked for the
// size its cells need.
std::string AssetProblem(const std::vector<uint8_t>& asset, DataContent content, int fontCell = 0);

// The cell size of the font a slot holds: 8, 16 or 32; 0 for a slot that holds no font.
int FontCellOf(SlotId slot);

// The bytes as the player uses them: a packed block unpacked (empty when it does not
// unpack), anything else as it is.
std::vector<uint8_t> AsThePlayerSees(const std::vector<uint8_t>& bytes);

// Empty when the file opens as a movie in the player's movie player, else why not.
std::string MovieProblem(const std::string& path);

// ".avi", ".mp4", ".mov", ".mkv", ".webm", ".ogv", ".flv", ".mpg" by the container's
// signature; nullptr for anything else (a GIF is a picture here).
const char* MovieExtension(const std::vector<uint8_t>& bytes);

// The extension a file of these bytes goes by: pictures, modules (.mod .xm .it .s3m .sid,
// .mpak for a music pack), libraries (.dll), movies; .txt for text, else .bin.
std::string AssetExtension(const std::vector<uint8_t>& bytes);

}  // namespace brontavel::pack
