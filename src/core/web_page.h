// The slot block of a player handed out as one web page. The page holds it deflated and in
// base64 as the text of one script element of its own, which the editor rewrites and the
// engine in the page reads; a page whose element is empty is a blank (tags only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brontavel {

// The element's opening tag; its text runs to the next "<".
inline constexpr char kPageSlotsOpening[] =
    "<script id=\"brontavel-slots\" type=\"application/octet-stream\">";

struct PageSlotText {
  size_t offset = 0;  // of the text after the opening tag
  size_t length = 0;
};

// Where the element's text lies in a page; nothing when the file is no such page (the
// opening tag not found exactly once, or its element not closed).
std::optional<PageSlotText> FindPageSlotText(const uint8_t* file, size_t size);

// The element's text for a block of kSlotBlockSize bytes.
std::string EncodePageSlots(const uint8_t* block);

// The block the text holds (tags only for an empty text). False with the reason in error
// when the text is not base64 of a deflated block of exactly kSlotBlockSize bytes.
bool DecodePageSlots(const char* text, size_t length, std::vector<uint8_t>& block,
                     std::string& error);

}  // namespace brontavel
