// Description texts come from slots: any bytes must split into trimmed lines, and every
// value, field and integer read from them must keep the reader's promises.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fxlib/description.h"

namespace {

using namespace brontavel;

// A trap rather than assert, so a broken promise stops the run as a crash even in builds that
// define NDEBUG.
void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The integer as the reader promises it: spaces, one sign, the digit run, saturated.
void CheckInteger(const std::string& field) {
  // Only spaces are skipped, so a tab leaves the digit run empty and the expected value 0.
  size_t i = field.find_first_not_of(' ');
  if (i == std::string::npos) i = field.size();
  const bool negative = i < field.size() && field[i] == '-';
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) ++i;
  size_t digits = i;
  while (digits < field.size() && field[digits] >= '0' && field[digits] <= '9') ++digits;
  int64_t magnitude = 0;
  // On overflow from_chars leaves magnitude at 0, so the error code has to be tested as well as
  // the size. An empty run also leaves 0.
  const auto parsed = std::from_chars(field.data() + i, field.data() + digits, magnitude);
  // The negative side reaches one further: "-2147483648" is kept whole, while "2147483648" is held
  // to 2147483647.
  const int64_t limit = negative ? int64_t{1} << 31 : std::numeric_limits<int32_t>::max();
  if (parsed.ec == std::errc::result_out_of_range || magnitude > limit) magnitude = limit;
  const int64_t expected = digits == i ? 0 : negative ? -magnitude : magnitude;
  Check(DescriptionInteger(field) == expected);
}

// Rebuilds the value from its fields. Each round after the first adds at least a separator, so the
// loop ends. "a,,b" gives "a", "" and "b" and stops with number at 3, so field 4 must be empty.
void CheckFields(const std::string& value, char separator) {
  std::string joined;
  int number = 1;
  for (;; ++number) {
    const std::string field = DescriptionField(value, number, separator);
    Check(field.find(separator) == std::string::npos);
    CheckInteger(field);
    if (number > 1) joined += separator;
    joined += field;
    if (joined.size() >= value.size()) break;
  }
  Check(joined == value);
  Check(DescriptionField(value, number + 1, separator).empty());
  Check(DescriptionField(value, 0, separator).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> lines = ReadDescriptionText(data, data + size);
  // Text ends at the first NUL or at the end of the input, so line feeds beyond a NUL add no
  // lines.
  const size_t textLength = size == 0 ? 0 : std::find(data, data + size, uint8_t{0}) - data;
  Check(lines.size() == 1 + static_cast<size_t>(std::count(data, data + textLength, uint8_t{'\n'})));
  for (const std::string& line : lines) {
    Check(line.find('\n') == std::string::npos);
    Check(line.empty() || (line.front() != ' ' && line.back() != ' '));
    Check(!LineHasKey(line, "points", 7));  // a length that is not the key's never matches
    if (LineHasKey(line, "points", 6)) Check(LineHasUpperKey(line, "POINTS", 6));
    // Positions count from 1. Position 0 and those past the end are checked for length only,
    // because position - 1 would wrap or lie outside the line.
    for (size_t position : {size_t{0}, size_t{1}, size_t{7}, line.size(), line.size() + 1}) {
      const std::string value = DescriptionValue(line, position);
      Check(value.size() <= kMaxDescriptionValue);
      Check(position == 0 || position > line.size() || line.compare(position - 1, value.size(), value) == 0);
    }
    const std::string value = DescriptionValue(line, 1);
    CheckFields(value, ',');
    CheckFields(value, '=');
  }
  return 0;
}
