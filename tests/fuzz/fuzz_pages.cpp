// The page slot is outside input: its first 32 bytes of settings and its text come from the
// fuzzer. Parsing and the function keys must keep the tables whole and in step.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/slots.h"
#include "core/slot_fields.h"
#include "effects/text/text_pages.h"

namespace {

using namespace brontavel;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool PlainText(const std::string& text) {
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return c == '@' || static_cast<unsigned char>(c) < 32; });
}

void CheckTables(const TextPages& pages) {
  const size_t entries = static_cast<size_t>(pages.parsedPages) * pages.linesPerPage;
  Check(pages.lineText.size() == entries && pages.altText.size() == entries);
  Check(pages.swapped.size() == entries && pages.shown.size() == entries);
  Check(pages.linesPerPage >= 0 && pages.linesPerPage <= kMaxPageLines);
  Check(pages.pageCount >= 0 && pages.pageCount <= std::max(pages.parsedPages - 1, 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<uint8_t> block(kSlotBlockSize);
  Slots slots(block.data());
  uint8_t* payload = slots.payload(SlotId::PGE);
  std::memset(payload, 0, payloadCapacity(SlotId::PGE));
  constexpr size_t kSettingsBytes = 32;
  std::memcpy(payload, data, std::min(size, kSettingsBytes));
  if (size > kSettingsBytes) {
    std::memcpy(payload + PGEFields::text.offset, data + kSettingsBytes,
                std::min<size_t>(size - kSettingsBytes, PGEFields::text.width));
  }

  TextPages pages;
  int32_t functionKeys = 0;
  ParsePages(pages, slots, functionKeys);
  CheckTables(pages);
  const bool anyAlternative = std::any_of(pages.altText.begin(), pages.altText.end(),
                                          [](const std::string& text) { return !text.empty(); });
  Check(functionKeys == (anyAlternative ? 1 : 0));
  for (size_t i = 0; i < pages.lineText.size(); ++i) {
    Check(PlainText(pages.lineText[i]) && PlainText(pages.altText[i]));
  }
  Check(PageEntry(pages, -1, 0) < 0 && PageEntry(pages, 0, pages.parsedPages) < 0);

  // Every key, with and without a track switch, on the first page and on the last.
  for (int32_t page : {0, pages.pageCount}) {
    pages.page = page;
    for (int k = -1; k <= 10; ++k) {
      PageKey(pages, k, false);
      PageKey(pages, k, true);
    }
    CheckTables(pages);
  }
  ResetPagePosition(pages);
  Check(pages.page == 0 && pages.line == 0);
  return 0;
}
