/*
 * Swaps the picture held in one slot of a table, clearing the slot before anything can fail, so no
 * freed number stays behind.
 */
#include "fxlib/textures.h"

#include "fxlib/fxlib.h"
#include "platform/render.h"

namespace brontavel {

bool SetTexture3D(FXLib& fx, Renderer& renderer, ObjectNumberAllocator& numbers, int index,
                  const uint8_t* data, size_t size) {
  if (index < 0 || index >= kTextureTableSize) return false;
  Texture3DEntry& entry = fx.textures[index];
  if (entry.sprite3D != kNoObjectNumber) renderer.freeSprite3D(entry.sprite3D);
  if (entry.sprite != kNoObjectNumber) renderer.freeSprite(entry.sprite);
  entry = Texture3DEntry{};
  const int number = NextFreeObjectNumber(numbers, renderer);
  if (number == kNoObjectNumber || !data ||
      !renderer.createSpriteFromPicture(number, data, size, true))
    return false;
  entry.sprite = number;
  // Failure here still returns true: the entry keeps its sprite, and sprite3D stays
  // kNoObjectNumber.
  if (renderer.createSprite3D(number, number)) entry.sprite3D = number;
  return true;
}

}  // namespace brontavel
