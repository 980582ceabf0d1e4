// The context effects get: fresh object numbers from the renderer's space, slot data fields
// cut to their slot, and the schedule entries an effect switches itself.
#include <gtest/gtest.h>

#include "effects/effect_context.h"
#include "core/slot_fields.h"
#include "support/effect_fixture.h"

namespace brontavel {
namespace {

TEST(EffectContext, ObjectNumbersSkipThoseTheRendererHolds) {
  test::EffectFixture fixture;
  // Asking also uses up the number. The second call does not offer it again, although no object
  // was made with it, and it passes over the next one because the renderer holds a sprite there.
  EXPECT_EQ(NextFreeObjectNumber(fixture.context), kFirstObjectNumber);
  ASSERT_TRUE(fixture.renderer.createSprite(kFirstObjectNumber + 1, 4, 4));
  EXPECT_EQ(NextFreeObjectNumber(fixture.context), kFirstObjectNumber + 2);
}

TEST(EffectContext, SlotDataIsReadInPlaceOrUnpacked) {
  test::EffectFixture fixture;
  fixture.image.setBytes(SlotId::C64, C64Fields::picture.offset, {1, 2, 3});
  // Plain bytes come back as a pointer into the slot itself, with the size that was asked for.
  EXPECT_EQ(GetSlotData(fixture.context, C64Fields::picture, 3),
            fixture.slots.data(C64Fields::picture));
  EXPECT_EQ(fixture.slotData.lastDataSize, 3);

  const std::vector<uint8_t> bytes(100, 7);
  fixture.image.setBytes(SlotId::C64, C64Fields::picture.offset, bytes, true);
  // The packed field is asked for with size 0, yet lastDataSize becomes 100: here the size comes
  // from the unpacked data, which lies in a buffer.
  const uint8_t* unpacked = GetSlotData(fixture.context, C64Fields::picture, 0);
  ASSERT_EQ(fixture.slotData.lastDataSize, 100);
  EXPECT_EQ(std::vector<uint8_t>(unpacked, unpacked + 100), bytes);
}

TEST(EffectContext, FixtureFramesAdvanceTheClockByOnePeriod) {
  test::EffectFixture fixture;
  // Taken before the frame, so the difference is exactly one frame period of 10 ms.
  const uint32_t before = fixture.backend.milliseconds();
  const Surface& frame = fixture.frame([&] { fixture.renderer.clear(0x123456); });
  EXPECT_EQ(frame.row(0)[0], 0x123456u);
  EXPECT_EQ(fixture.backend.milliseconds() - before, 10u);
}

}  // namespace
}  // namespace brontavel
