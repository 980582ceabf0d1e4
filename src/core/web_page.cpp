/*
 * Carries a slot block between raw bytes and the text of a script element. Writing deflates the
 * block and turns the result into base64; reading undoes both steps and accepts only a result of
 * the exact block size. Locating the text is a separate step, giving the offset and length by
 * which a caller cuts out the text to decode.
 */
#include "core/web_page.h"

#include <zlib.h>

#include <cstring>
#include <string_view>

#include "core/slots.h"

namespace brontavel {
namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Bytes missing from the last group count as zero and their characters become "=". The single byte
// 0x41 gives the values 16 and 16, then two pads: "QQ==".
std::string ToBase64(const uint8_t* data, size_t size) {
  std::string text;
  text.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    const uint32_t a = data[i], b = i + 1 < size ? data[i + 1] : 0,
                   c = i + 2 < size ? data[i + 2] : 0;
    const uint32_t triple = a << 16 | b << 8 | c;
    text += kBase64[triple >> 18 & 63];
    text += kBase64[triple >> 12 & 63];
    text += i + 1 < size ? kBase64[triple >> 6 & 63] : '=';
    text += i + 2 < size ? kBase64[triple & 63] : '=';
  }
  return text;
}

// Skips white space; false on any other character outside the alphabet or misplaced padding.
bool FromBase64(const char* text, size_t length, std::vector<uint8_t>& out) {
  uint32_t bits = 0;
  int count = 0;
  bool padded = false;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      padded = true;
      continue;
    }
    const char* found = std::strchr(kBase64, c);
    // strchr also matches the terminating zero of kBase64, so a zero byte in the text has to be
    // refused by its own test.
    if (!found || c == 0 || padded) return false;
    bits = bits << 6 | static_cast<uint32_t>(found - kBase64);
    if (++count == 4) {
      out.push_back(static_cast<uint8_t>(bits >> 16));
      out.push_back(static_cast<uint8_t>(bits >> 8));
      out.push_back(static_cast<uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  // Two left-over characters hold 12 bits, the low 4 of them filler; three hold 18 with 2 of
  // filler; one holds only 6, less than a byte. For "QQ==" bits is 1040, and 1040 >> 4 is 0x41
  // again.
  if (count == 1) return false;
  if (count == 2) out.push_back(static_cast<uint8_t>(bits >> 4));
  if (count == 3) {
    out.push_back(static_cast<uint8_t>(bits >> 10));
    out.push_back(static_cast<uint8_t>(bits >> 2));
  }
  return true;
}

}  // namespace

std::optional<PageSlotText> FindPageSlotText(const uint8_t* file, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(file), size);
  const size_t at = bytes.find(kPageSlotsOpening);
  if (at == std::string_view::npos ||
      bytes.find(kPageSlotsOpening, at + 1) != std::string_view::npos)
    return std::nullopt;
  const size_t text = at + std::strlen(kPageSlotsOpening);
  const size_t end = bytes.find('<', text);
  if (end == std::string_view::npos) return std::nullopt;
  return PageSlotText{text, end - text};
}

std::string EncodePageSlots(const uint8_t* block) {
  uLongf size = compressBound(kSlotBlockSize);
  std::vector<uint8_t> packed(size);
  // size goes in as the buffer's capacity and comes back as the length written, so only that part
  // is encoded.
  compress2(packed.data(), &size, block, kSlotBlockSize, Z_BEST_COMPRESSION);
  return ToBase64(packed.data(), size);
}

bool DecodePageSlots(const char* text, size_t length, std::vector<uint8_t>& block,
                     std::string& error) {
  // Sized and zero filled before anything can fail, so a failed call still leaves a block of the
  // right length.
  block.assign(kSlotBlockSize, 0);
  std::vector<uint8_t> packed;
  if (!FromBase64(text, length, packed)) {
    error = "its slot block is not base64";
    return false;
  }
  if (packed.empty()) {
    writeSlotTags(block.data());
    return true;
  }
  // One byte of room tells a block that inflates to more than a slot block.
  std::vector<uint8_t> inflated(kSlotBlockSize + 1);
  uLongf size = inflated.size();
  if (uncompress(inflated.data(), &size, packed.data(), packed.size()) != Z_OK ||
      size != kSlotBlockSize) {
    error = "its slot block does not inflate to the " + std::to_string(kSlotBlockSize) +
            " bytes of 32 slots";
    return false;
  }
  std::memcpy(block.data(), inflated.data(), kSlotBlockSize);
  return true;
}

}  // namespace brontavel
