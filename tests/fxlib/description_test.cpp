/*
 * Checks how description text is taken apart, from raw bytes to numbers. The bytes are split into
 * trimmed lines, a line is recognised by its leading key, the value is cut from a fixed position,
 * and separators divide it into fields that are read as integers. Lines and fields are numbered by
 * plain position, so empty ones are kept. Malformed or missing parts give empty strings or 0
 * instead of an error.
 */
#include "fxlib/description.h"

#include <gtest/gtest.h>

namespace brontavel {
namespace {

std::vector<std::string> readText(const std::string& bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  return ReadDescriptionText(p, p + bytes.size());
}

TEST(DescriptionText, LinesSplitAtLineFeedsAndTrimmedOfSpacesOnly) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A space before a carriage return survives, since the return is then the last character. The
  // explicit length 14 keeps the NUL inside the string.
  const Case cases[] = {
      {"Data 1,2,3", {"Data 1,2,3"}},                        // last line without a line feed
      {"a\nb\n", {"a", "b", ""}},                            // a final line feed adds a line
      {"  Poly 1 \r\n\tX  ", {"Poly 1 \r", "\tX"}},          // CR and tab stay
      {std::string("one\ntwo\0three\n", 14), {"one", "two"}},  // reading stops at NUL
      {"", {""}},
      {"\n\n", {"", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(readText(c.text), c.lines) << c.text;
}

// The end pointer excludes the 'c', so reading on to it would give "bc".
TEST(DescriptionText, ReadingStopsAtTheEndOfTheBlockWithoutNul) {
  const char block[4] = {'a', '\n', 'b', 'c'};
  const auto* p = reinterpret_cast<const uint8_t*>(block);
  EXPECT_EQ(ReadDescriptionText(p, p + 3), (std::vector<std::string>{"a", "b"}));
}

TEST(DescriptionText, IntegersReadLeniently) {
  struct Case {
    const char* field;
    int32_t value;
  };
  // Reading stops at the first character that is not a digit, so "10.7" gives 10, and a space
  // after the sign leaves no digits. The smallest value is written as a subtraction because
  // 2147483648 does not fit an int.
  const Case cases[] = {{"10.7", 10},  {" -3", -3},    {"+4", 4},   {"", 0},
                        {"abc", 0},    {"  12x5", 12}, {"- 3", 0},  {"--3", 0},
                        {"\t5", 0},    {"007", 7},     {"99999999999", 2147483647},
                        {"-2147483648", -2147483647 - 1}, {"-99999999999", -2147483647 - 1}};
  for (const Case& c : cases) EXPECT_EQ(DescriptionInteger(c.field), c.value) << c.field;
}

TEST(DescriptionText, FieldsNumberedFromOneAndMissingOnesEmpty) {
  const std::string value = "10.7, -3,+4";
  EXPECT_EQ(DescriptionInteger(DescriptionField(value, 1)), 10);
  EXPECT_EQ(DescriptionInteger(DescriptionField(value, 2)), -3);
  EXPECT_EQ(DescriptionInteger(DescriptionField(value, 3)), 4);
  EXPECT_EQ(DescriptionField(value, 4), "");
  EXPECT_EQ(DescriptionField(value, 0), "");
  // Fields keep their spaces; the integer reader skips the leading ones.
  EXPECT_EQ(DescriptionField("Points = 12", 2, '='), " 12");
  EXPECT_EQ(DescriptionField("a,,b", 2), "");
}

TEST(DescriptionText, KeysComparedOnLeadingCharactersInEitherCase) {
  EXPECT_TRUE(LineHasKey("AnimZ 1,2", "animz", 5));
  // Only the given length is compared, so "Colors" matches a five-letter key.
  EXPECT_TRUE(LineHasKey("Colors = 3", "color", 5));
  EXPECT_FALSE(LineHasKey("Anim", "animz", 5));
  EXPECT_TRUE(LineHasUpperKey("data 1,2,3", "DATA", 4));
  EXPECT_FALSE(LineHasUpperKey("dat", "DATA", 4));
}

TEST(DescriptionText, ValuePartFromAFixedPositionAtMost255Characters) {
  // Positions count from 1, so 5 is the space after "Data".
  EXPECT_EQ(DescriptionValue("Data 1,2,3", 5), " 1,2,3");
  EXPECT_EQ(DescriptionValue("Data", 6), "");
  EXPECT_EQ(DescriptionValue("Data " + std::string(400, '7'), 6).size(), 255u);
}

}  // namespace
}  // namespace brontavel
