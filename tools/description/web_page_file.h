// Players handed out as one web page: telling a page from an executable, where the page
// template is, and what a demo loses in a page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo_warnings.h"
#include "input_file.h"

namespace brontavel::pack {

// An output named *.html or *.htm is a web page.
bool NamesWebPage(const std::string& path);

// The slot block of a player file or a web page. Throws PackError naming the path when the
// file holds none, or a page's block cannot be read.
std::vector<uint8_t> SlotBlockOf(const InputFile& file, const std::string& path);

// The page template: brontavel-blank.html beside this program, in ../src/ beside it, or in
// the web build beside this build tree (build/web/src). Throws PackError saying where it
// looked when it is in none.
std::string DefaultPagePath();

// The page template's bytes with block (kSlotBlockSize bytes) as its slot block; empty when
// the template holds no slot element of a page.
std::vector<uint8_t> PageHolding(const uint8_t* block, const InputFile& page);

// What a page does not play of the demo in block: a movie logo (an error: the page has no
// movie decoders), and a library image other than this project's own (the page runs no
// machine code, only the libraries of src/music/libs compiled into it).
void CheckForWebPage(const uint8_t* block, const std::string& demo,
                     std::vector<PackWarning>& warnings);

}  // namespace brontavel::pack
