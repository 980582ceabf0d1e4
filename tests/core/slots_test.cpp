/*
 * Checks the fixed layout of the slot block and the small helpers around it: the tag and size
 * table, typed field access, switches and object numbers. The table is tested against its own
 * total and against the tags found in the built player, so a changed slot size has to agree with
 * both. The other tests fill a SlotImage or an in-memory object space and compare what the helpers
 * return, byte order and limits included.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/object_numbers.h"
#include "core/slot_fields.h"
#include "core/slots.h"
#include "core/switches.h"
#include "platform/fields.h"
#include "support/programs.h"
#include "support/slot_image.h"

namespace brontavel {
namespace {

TEST(SlotTable, SizesAddUpToTheBlock) {
  size_t total = 0;
  for (const SlotInfo& info : kSlotTable) total += info.size;
  EXPECT_EQ(total, kSlotBlockSize);
  EXPECT_EQ(payloadCapacity(SlotId::MUS), 1048584u);
  EXPECT_EQ(payloadCapacity(SlotId::MDL), 282624u);
  // The tag is eight bytes with its closing NUL, which is added by hand since a std::string made
  // from a literal stops before it.
  EXPECT_EQ(slotTag(SlotId::Bobs3DO), std::string("VELQ3DO") + '\0');
}

// The built player carries each tag exactly once, at offsets stepping by the slot sizes.
TEST(SlotTable, PlayerExecutableHoldsEveryTagOnceInOrder) {
  const std::vector<uint8_t> file = test::ReadFileBytes(test::kPlayer);
  const std::string bytes(file.begin(), file.end());
  size_t expected = std::string::npos;
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotId id = static_cast<SlotId>(i);
    const std::string tag = slotTag(id);
    const size_t at = bytes.find(tag);
    // ASSERT, because a missing tag leaves no position to step on from: the next one is expected
    // at this offset plus the slot's size.
    ASSERT_NE(at, std::string::npos) << tag.c_str();
    EXPECT_EQ(bytes.find(tag, at + 1), std::string::npos) << tag.c_str() << " occurs twice";
    if (i > 0) {
      EXPECT_EQ(at, expected) << tag.c_str();
    }
    expected = at + slotSize(id);
  }
}

TEST(Fields, LittleEndianValuesAndTexts) {
  test::SlotImage image;
  image.setInt32(SlotId::SCR, 8, -2).setFloat(SlotId::STA, 12, 0.1f).setColour(SlotId::SCR, 32, 1, 2, 3);
  image.setText(SlotId::SCR, 48, "Brontavel crew", 20);
  const Slots slots = image.slots();
  EXPECT_EQ(slots.payload(SlotId::SCR)[8], 0xFE);
  EXPECT_EQ(slots.int32(SCRFields::screenWidth), -2);
  EXPECT_EQ(slots.float32(STAFields::speed), 0.1f);
  EXPECT_EQ(slots.colour(SCRFields::clearColour), 0x030201u);
  // The first component is the lowest byte of a stored colour but the highest of a pixel's three,
  // so both conversions swap the outer bytes and keep the middle one.
  EXPECT_EQ(pixelFromColour(0x030201u), 0x010203u);
  EXPECT_EQ(colourFromPixel(0x010203u), 0x030201u);
  EXPECT_EQ(slots.text(SCRFields::title), "Brontavel crew");
  const uint8_t full[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(readText(full, 4), "abcd");  // no NUL: the field's end stops the text
  // Twenty characters need a twenty-first byte for the NUL, and an int32 at offset 10 would reach
  // byte 13, past the payload of FIN.
  EXPECT_THROW(image.setText(SlotId::SCR, 48, std::string(20, 'x'), 20), std::length_error);
  EXPECT_THROW(image.setInt32(SlotId::FIN, 10, 1), std::out_of_range);
}

TEST(Switches, ReadInPayloadOrderAndEmptyMeansAllOff) {
  test::SlotImage image;
  EXPECT_EQ(ReadSwitches(image.slots()).fadeEnabled, 0);
  // The 7 comes back as 7: a switch keeps its stored number and is not reduced to 0 or 1.
  image.setInt32(SlotId::DAT, 0, 1).setInt32(SlotId::DAT, 72, 1).setInt32(SlotId::DAT, 96, 7);
  const Switches switches = ReadSwitches(image.slots());
  EXPECT_EQ(switches.starfieldEnabled, 1);
  EXPECT_EQ(switches.fadeEnabled, 1);
  EXPECT_EQ(switches.pictureBandEnabled, 7);
  EXPECT_EQ(switches.musicEnabled, 0);
}

TEST(ObjectNumbers, FirstIsFixedLaterOnesSkipUsedNumbers) {
  InMemoryObjectSpace space;
  space.sprites = {21845, 21846};
  space.sprites3D = {21847};
  space.images = {21849};
  ObjectNumberAllocator allocator;
  EXPECT_EQ(NextFreeObjectNumber(allocator, space), 21845);  // even though it is in use
  // 21846 is a sprite and 21847 a 3D sprite, so 21848 is next; then the image 21849 is passed over
  // for 21850. All three sets count as used.
  EXPECT_EQ(NextFreeObjectNumber(allocator, space), 21848);
  EXPECT_EQ(NextFreeObjectNumber(allocator, space), 21850);
  space.sprites.erase(21846);  // freed numbers are not handed out again
  EXPECT_EQ(NextFreeObjectNumber(allocator, space), 21851);
  // 65535 is the last number; after it the allocator reports kNoObjectNumber and does not wrap
  // round.
  allocator.lastNumber = 65534;
  EXPECT_EQ(NextFreeObjectNumber(allocator, space), 65535);
  EXPECT_EQ(NextFreeObjectNumber(allocator, space), kNoObjectNumber);
}

// Counts the calls as well as keeping the last colour, so that a call with black can be told from
// no call.
struct RecordingSpace : InMemoryObjectSpace {
  int calls = 0;
  uint8_t r = 0, g = 0, b = 0;
  void setSpriteTransparentColour(int, uint8_t red, uint8_t green, uint8_t blue) override {
    ++calls, r = red, g = green, b = blue;
  }
};

TEST(ObjectNumbers, TransparentColourZeroKeepsTheDefault) {
  RecordingSpace space;
  SetTransparentColour(space, 1, 0);
  EXPECT_EQ(space.calls, 0);
  // 16711935 is 0xFF00FF, hence 255, 0, 255.
  SetTransparentColour(space, 1, 16711935);
  EXPECT_EQ(space.calls, 1);
  EXPECT_EQ(space.r, 255);
  EXPECT_EQ(space.g, 0);
  EXPECT_EQ(space.b, 255);
}

}  // namespace
}  // namespace brontavel
