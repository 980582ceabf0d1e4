// The line-oriented description texts of the vector object and the 3D bobs: lines, keys,
// comma or equals separated fields, and the lenient integer reading of a field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brontavel {

inline constexpr size_t kMaxDescriptionValue = 255;

// The text up to the first NUL or the end, split at each line feed (a text ending in one
// gives a last empty line), each line stripped of leading and trailing spaces. Carriage
// returns and tabs are kept.
std::vector<std::string> ReadDescriptionText(const uint8_t* begin, const uint8_t* end);

// True when the first `length` characters of the line, lower-cased, are the key.
bool LineHasKey(const std::string& line, const char* key, size_t length);
// The same, upper-cased.
bool LineHasUpperKey(const std::string& line, const char* key, size_t length);

// The axis an "animz", "animx" or "animy" line animates; None for every other line.
enum class AnimationAxis { None, Z, X, Y };
AnimationAxis AnimationLineAxis(const std::string& line);
// The record for that axis of a bob or point (anything with animX, animY and animZ).
template <typename Owner>
auto& AnimationRecord(Owner& owner, AnimationAxis axis) {
  return axis == AnimationAxis::Z ? owner.animZ : axis == AnimationAxis::X ? owner.animX : owner.animY;
}

// The rest of the line from 1-based character `position`, at most 255 characters.
std::string DescriptionValue(const std::string& line, size_t position);

// Field `number` (from 1) of the value split at `separator`; empty when missing.
std::string DescriptionField(const std::string& value, int number, char separator = ',');

// Leading spaces, one optional sign, then digits up to the first non-digit; no digits gives
// 0 and values beyond 32 bits saturate.
int32_t DescriptionInteger(const std::string& field);

}  // namespace brontavel
