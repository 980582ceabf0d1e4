/*
 * Turns a description text into trimmed lines, recognises a line by its leading key and takes its
 * value apart into fields and integers. No state is kept between calls. Missing values and fields
 * come back empty, and an empty field reads as 0, so short lines need no separate handling.
 */
#include "fxlib/description.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace brontavel {

namespace {

std::string trimSpaces(const std::string& line) {
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const size_t last = line.find_last_not_of(' ');
  return line.substr(first, last - first + 1);
}

char toLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
char toUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Only the line is converted, so key must already be in the case convert produces, and length must
// equal the key's own.
template <typename Convert>
bool lineHasKey(const std::string& line, const char* key, size_t length, Convert convert) {
  if (line.size() < length || std::strlen(key) != length) return false;
  for (size_t i = 0; i < length; ++i)
    if (convert(line[i]) != key[i]) return false;
  return true;
}

}  // namespace

std::vector<std::string> ReadDescriptionText(const uint8_t* begin, const uint8_t* end) {
  // A null or empty range leaves textEnd at begin, so the result is one empty line, not an empty
  // list.
  const uint8_t* textEnd = begin && end > begin ? std::find(begin, end, uint8_t{0}) : begin;
  std::vector<std::string> lines;
  const uint8_t* lineStart = begin;
  for (const uint8_t* p = begin; p != textEnd; ++p) {
    if (*p != '\n') continue;
    lines.push_back(trimSpaces(std::string(lineStart, p)));
    lineStart = p + 1;
  }
  lines.push_back(trimSpaces(std::string(lineStart, textEnd)));
  return lines;
}

bool LineHasKey(const std::string& line, const char* key, size_t length) {
  return lineHasKey(line, key, length, toLowerAscii);
}

bool LineHasUpperKey(const std::string& line, const char* key, size_t length) {
  return lineHasKey(line, key, length, toUpperAscii);
}

AnimationAxis AnimationLineAxis(const std::string& line) {
  if (LineHasKey(line, "animz", 5)) return AnimationAxis::Z;
  if (LineHasKey(line, "animx", 5)) return AnimationAxis::X;
  if (LineHasKey(line, "animy", 5)) return AnimationAxis::Y;
  return AnimationAxis::None;
}

std::string DescriptionValue(const std::string& line, size_t position) {
  // Checked first because substr throws on a start past the end; position 6 of "animx2,5" gives
  // "2,5".
  if (position == 0 || position > line.size()) return {};
  return line.substr(position - 1, kMaxDescriptionValue);
}

std::string DescriptionField(const std::string& value, int number, char separator) {
  if (number < 1) return {};
  size_t start = 0;
  // Empty fields count: in "3,,7" field 2 is empty and field 3 is "7".
  for (int field = 1; field < number; ++field) {
    const size_t next = value.find(separator, start);
    if (next == std::string::npos) return {};
    start = next + 1;
  }
  const size_t stop = value.find(separator, start);
  return value.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
}

int32_t DescriptionInteger(const std::string& field) {
  size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  int64_t magnitude = 0;
  // One past the largest int32_t, so that -2147483648 stays reachable; capping at every digit
  // keeps long digit runs from overflowing the int64_t.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
    magnitude = std::min(kLimit, magnitude * 10 + (field[i] - '0'));
  const int64_t value = negative ? -magnitude : std::min(magnitude, kLimit - 1);
  return static_cast<int32_t>(value);
}

}  // namespace brontavel
