// Fields read by name land where the slot block holds them: records of arrays, fields that
// run to the end of their slot, and every kind of value.
#include <gtest/gtest.h>

#include <string>

#include "core/slot_fields.h"
#include "platform/fields.h"
#include "support/slot_image.h"

namespace brontavel {
namespace {

// Values go in at raw payload offsets and come out through named fields, so a field whose offset
// or record size is changed fails here. RGI shows the arithmetic: its records start at 16 and are
// 16 bytes long, so endStep of record 20, at 12 within its record, is at 16 + 320 + 12 = 348.
TEST(SlotLayout, NamedFieldsReadTheirPayloadBytes) {
  test::SlotImage image;
  image.setInt32(SlotId::R3D, 0, 3)
      .setFloat(SlotId::R3D, 68, -1.5f)
      .setColour(SlotId::SCR, 32, 1, 2, 3)
      .setInt32(SlotId::DAT, 96, 7)
      .setText(SlotId::TXT, 7 * 5120 + 16, "LAST SCROLLER", 5104)
      .setInt32(SlotId::RGI, 16 + 16 * 20 + 12, 99)
      .setText(SlotId::KEY, 9 * 260, "track9.mod", 260)
      .setText(SlotId::FIN, 0, "v1.2.3", 12);
  const Slots slots = image.slots();

  EXPECT_EQ(slots.int32(R3DFields::objectType), 3);
  EXPECT_EQ(slots.float32(R3DFields::angleZ), -1.5f);
  EXPECT_EQ(slots.colour(SCRFields::clearColour), 1u + 2u * 256 + 3u * 65536);
  EXPECT_EQ(slots.int32(DATFields::pictureBandEnabled), 7);
  EXPECT_EQ(slots.text(TXTFields::text, 7), "LAST SCROLLER");
  EXPECT_EQ(slots.int32(RGIFields::endStep, 20), 99);
  EXPECT_EQ(slots.text(KEYFields::path, 9), "track9.mod");
  EXPECT_EQ(slots.text(FINFields::version), "v1.2.3");

  // The setter works on a const Slots because it changes the block behind it, not the object; the
  // raw read at payload offset 8 shows where the value went.
  slots.setInt32(SCRFields::screenWidth, 800);
  EXPECT_EQ(readInt32(slots.payload(SlotId::SCR) + 8), 800);
}

TEST(SlotLayout, DataFieldsSpanTheirBytes) {
  struct Case {
    DataField field;
    uint32_t record;
    size_t offset;  // in the payload
    size_t width;
  };
  // In SPC the library takes bytes 44 to 3115, so the picture starts at 44 + 3072 = 3116 and has
  // whatever the payload leaves.
  const Case cases[] = {
      {SPCFields::library, 0, 44, 3072},
      {SPCFields::picture, 0, 3116, payloadCapacity(SlotId::SPC) - 3116},
      {MUSFields::data, 0, 8, payloadCapacity(SlotId::MUS) - 8},
      {Bobs3DBFields::picture, 7, 7 * 10240, 10240},
      {MDLFields::image, 0, 0, payloadCapacity(SlotId::MDL)},
  };
  test::SlotImage image;
  const Slots slots = image.slots();
  for (const Case& c : cases) {
    SCOPED_TRACE(kSlotTable[static_cast<int>(c.field.slot)].kind);
    EXPECT_EQ(slots.data(c.field, c.record), slots.payload(c.field.slot) + c.offset);
    EXPECT_EQ(c.field.width, c.width);
  }
}

}  // namespace
}  // namespace brontavel
