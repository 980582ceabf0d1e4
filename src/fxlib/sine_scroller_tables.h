// The sine scrollers' records, one table per cell size, and the library's stored texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/object_numbers.h"
#include "platform/render.h"

namespace brontavel {

inline constexpr int kScrollerTableSize = 101;
inline constexpr int kScrollTextTableSize = 101;

struct SineScrollerRecord {
  int strip = kNoObjectNumber;  // (W + 2 s) x s, the text line before bending
  int32_t textNumber = 0;
  int32_t font = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t stripWidth = 0;
  int32_t speed = 0;
  int32_t charIndex = 0;  // 1-based
  int32_t textLength = 0;
  int32_t stripX = 0;
  int32_t waveOn = 0;
  float phaseStep = 0;
  float phase = 0;
  int32_t waveAmplitude = 0;
  int32_t columnWidth = 0;
  float phaseAdvance = 0;
};

struct SineScrollerTables {
  std::array<SineScrollerRecord, kScrollerTableSize> cell16;
  std::array<SineScrollerRecord, kScrollerTableSize> cell32;
  std::array<std::string, kScrollTextTableSize> texts;
  std::vector<SpriteColumn> waveColumns;  // where one wave draw puts its columns
};

}  // namespace brontavel
