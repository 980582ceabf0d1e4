// Slot integers at the ends of their range, through the whole player: a slot may hold any
// value, and no reader may overflow on one. The sanitizer build stops at the first undefined
// operation; every build checks that the frames are still shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "core/slot_fields.h"
#include "support/headless_run.h"

namespace brontavel {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Scroller 0 in the 16-pixel font with a text whose first code starts the wave at once.
void WavingScroller(test::SlotImage& image, int32_t speed, int32_t y, int32_t colourSpeed) {
  image.setInt32(SlotId::TXT, TXTFields::kind.offset, 2)
      .setInt32(SlotId::TXT, TXTFields::speed.offset, speed)
      .setInt32(SlotId::TXT, TXTFields::y.offset, y)
      .setInt32(SlotId::TXT, TXTFields::colourSpeed.offset, colourSpeed)
      .setText(SlotId::TXT, TXTFields::text.offset, "AB^B9CDEFGHIJKLMNOP", TXTFields::text.width);
}

void SetInt(test::SlotImage& image, Int32Field field, int32_t value) {
  image.setInt32(field.slot, field.offset, value);
}

TEST(SlotExtremes, PlayerShowsItsFramesWhateverTheIntegers) {
  struct Case {
    const char* name;
    std::function<void(test::SlotImage&)> edit;
  };
  const Case cases[] = {
      {"step units past 85,899,345", [](auto& i) { SetInt(i, RGIFields::stepUnits, 85899346); }},
      {"step units below -85,899,345",
       [](auto& i) { SetInt(i, RGIFields::stepUnits, -85899346); }},
      {"step units at the top", [](auto& i) { SetInt(i, RGIFields::stepUnits, kMax); }},
      {"step units at the bottom", [](auto& i) { SetInt(i, RGIFields::stepUnits, kMin); }},
      {"scroller speed at the top", [](auto& i) { WavingScroller(i, kMax, 100, 0); }},
      {"scroller y at the top, waving", [](auto& i) { WavingScroller(i, 1, kMax, 0); }},
      {"scroller y at the bottom, waving", [](auto& i) { WavingScroller(i, 1, kMin, 0); }},
      {"coloured scroller y at the top", [](auto& i) { WavingScroller(i, 1, kMax, 4); }},
      {"scroller colour speed at the top", [](auto& i) { WavingScroller(i, 1, 100, kMax); }},
      {"skin offset x at the top", [](auto& i) { SetInt(i, SKWFields::offsetX, kMax); }},
      {"skin offset y at the bottom", [](auto& i) { SetInt(i, SKWFields::offsetY, kMin); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::SlotImage image = test::EveryEffectDemo();
    c.edit(image);
    test::HeadlessRun run;
    run.frames = 6;
    EXPECT_EQ(test::RunHeadless(image, run).shownFrames, 6);
  }
}

}  // namespace
}  // namespace brontavel
