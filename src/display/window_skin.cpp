/*
 * Builds the skin window around the demo window, or closes it if it exists. The slot settings give
 * a border, which is added to the configured size for the picture and to the demo window's present
 * size for the window. The demo window's geometry is read from the backend at that moment.
 */
#include "display/window_skin.h"

#include <algorithm>
#include <cmath>

#include "core/slot_fields.h"
#include "platform/fields.h"
#include "platform/picture.h"

namespace brontavel {
namespace {

int roundedSide(double side) {
  const double rounded = std::nearbyint(side);
  // A side outside 1..kMaxScreenSide becomes 0 instead of being clamped. The test is on the
  // double, so the cast cannot overflow.
  return rounded < 1 || rounded > kMaxScreenSide ? 0 : static_cast<int>(rounded);
}

Surface loadSkinPicture(const SkinSources& sources, int width, int height) {
  const uint8_t* field = sources.slots.data(SKWFields::picture);
  const size_t fieldBytes = SKWFields::picture.width;
  const uint8_t* data = GetSlotData(sources.slotData, sources.arena, field, 0, fieldBytes);
  // Data left in place has no size of its own: the picture format bounds it within the field.
  const size_t size =
      data == field ? fieldBytes : static_cast<size_t>(std::max(sources.slotData.lastDataSize, 0));
  Surface picture;
  // A picture that cannot be decoded gives an empty surface, and BuildWindowSkin carries on with
  // it.
  if (!PictureSizeAllowed(width, height) || !data || !DecodePicture(data, size, picture)) return {};
  return ResizeSmooth(picture, width, height);
}

}  // namespace

void BuildWindowSkin(WindowSkin& skin, const Screen& screen, int32_t skinEnabled,
                     const SkinSources& sources, Backend& backend) {
  if (skinEnabled == 0) return;
  if (backend.windowGeometry(kSkinWindow).exists) {
    backend.closeSkinWindow();
    return;
  }
  skin.offsetX =
      std::clamp(sources.slots.int32(SKWFields::offsetX), -kFarOffDesktop, kFarOffDesktop);
  skin.offsetY =
      std::clamp(sources.slots.int32(SKWFields::offsetY), -kFarOffDesktop, kFarOffDesktop);
  skin.sizePercent = sources.slots.int32(SKWFields::sizePercentage);
  skin.keyColour = sources.slots.colour(SKWFields::keyColour);

  // The percentage is of the configured size: 800 wide at 5 percent gives a border of 40, so an
  // 840 wide picture, and a 680 wide skin window around a demo window of 640.
  const double borderWidth = screen.screenWidth / 100.0 * skin.sizePercent;
  const double borderHeight = screen.screenHeight / 100.0 * skin.sizePercent;
  skin.imageNumber = NextFreeObjectNumber(sources.objectNumbers, sources.objects);
  skin.image = loadSkinPicture(sources, roundedSide(screen.screenWidth + borderWidth),
                               roundedSide(screen.screenHeight + borderHeight));

  const WindowGeometry demo = backend.windowGeometry(kDemoWindow);
  const int width = roundedSide(demo.width + borderWidth);
  const int height = roundedSide(demo.height + borderHeight);
  if (!PictureSizeAllowed(width, height)) return;
  backend.openSkinWindow(skin.image, pixelFromColour(skin.keyColour), width, height,
                         skin.offsetX, skin.offsetY);
}

}  // namespace brontavel
