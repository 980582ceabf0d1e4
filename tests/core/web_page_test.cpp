// The slot block a web page carries as the text of its slot element.
#include "core/web_page.h"

#include <gtest/gtest.h>

#include <string>

#include "core/slots.h"

namespace brontavel {
namespace {

// A valid block that is not blank: the tags, then 5,000 patterned bytes in TXT, starting 8 bytes
// into the slot to leave its tag whole. Steps of 7 go through all 256 byte values before the
// pattern repeats.
std::vector<uint8_t> ABlock() {
  std::vector<uint8_t> block(kSlotBlockSize, 0);
  writeSlotTags(block.data());
  for (size_t i = 0; i < 5000; ++i) block[slotOffset(SlotId::TXT) + 8 + i] = static_cast<uint8_t>(i * 7);
  return block;
}

TEST(WebPage, SlotTextRoundTripsAndAnEmptyOneIsABlank) {
  const std::vector<uint8_t> block = ABlock();
  const std::string text = EncodePageSlots(block.data());
  std::vector<uint8_t> read;
  std::string error;
  ASSERT_TRUE(DecodePageSlots(text.data(), text.size(), read, error)) << error;
  EXPECT_EQ(read, block);
  // Line breaks in the text, as an editor of the page may leave them, are no harm.
  const std::string wrapped = text.substr(0, 40) + "\n  " + text.substr(40);
  ASSERT_TRUE(DecodePageSlots(wrapped.data(), wrapped.size(), read, error)) << error;
  EXPECT_EQ(read, block);

  std::vector<uint8_t> blank(kSlotBlockSize, 0);
  writeSlotTags(blank.data());
  // Until this call, read holds the full block from the check before, so the comparison also shows
  // that old contents are replaced.
  ASSERT_TRUE(DecodePageSlots("", 0, read, error));
  EXPECT_EQ(read, blank);
}

TEST(WebPage, DamagedSlotTextIsRefusedWithItsReason) {
  const std::string good = EncodePageSlots(ABlock().data());
  // Two stages can refuse the text. A single character carries only six bits and cannot make a
  // byte, and a leading = is out of place, so both fail as base64. Four leading As are valid
  // base64 but turn the first three decoded bytes into zeros, and the result does not inflate.
  struct Case {
    std::string text;
    const char* reason;
  } cases[] = {
      {good.substr(0, good.size() / 2), "does not inflate"},
      {"not*base64", "not base64"},
      {good.substr(0, 1), "not base64"},
      {"AAAA" + good.substr(4), "does not inflate"},
      {"=" + good, "not base64"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> read;
    std::string error;
    EXPECT_FALSE(DecodePageSlots(c.text.data(), c.text.size(), read, error)) << c.text.substr(0, 20);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(WebPage, SlotTextIsFoundOnlyInAPageWithOneClosedElement) {
  const std::string opening = kPageSlotsOpening;
  // Offset and length mark the text between the tags, in bytes of the page. An empty element is
  // found with length 0, while an unclosed element or a second one means that nothing is found,
  // not that the first is taken.
  struct Case {
    std::string page;
    bool found;
    size_t offset, length;
  } cases[] = {
      {"<p>" + opening + "QUJD</script>", true, 3 + opening.size(), 4},
      {opening + "</script>", true, opening.size(), 0},
      {opening + "QUJD", false, 0, 0},
      {opening + "</script>" + opening + "</script>", false, 0, 0},
      {"<script id=\"other\">QUJD</script>", false, 0, 0},
  };
  for (const Case& c : cases) {
    const auto text =
        FindPageSlotText(reinterpret_cast<const uint8_t*>(c.page.data()), c.page.size());
    // ASSERT, as the lines below dereference the optional.
    ASSERT_EQ(text.has_value(), c.found) << c.page;
    if (!c.found) continue;
    EXPECT_EQ(text->offset, c.offset);
    EXPECT_EQ(text->length, c.length);
  }
}

}  // namespace
}  // namespace brontavel
