// One number space 0..65535 for sprites, 3D sprites and images. The renderer owns the
// objects behind the numbers; whoever hands out numbers asks it which are taken.
#pragma once

#include <cstdint>
#include <set>

namespace brontavel {

constexpr int kFirstObjectNumber = 21845;
constexpr int kLastObjectNumber = 65535;
constexpr int kNoObjectNumber = -1;

// What the number allocator and SetTransparentColour need of the platform's objects.
class ObjectSpace {
 public:
  virtual ~ObjectSpace() = default;
  virtual bool isSprite(int number) const = 0;
  virtual bool isSprite3D(int number) const = 0;
  virtual bool isImage(int number) const = 0;
  // Only sprites have a transparent colour; other numbers are ignored.
  virtual void setSpriteTransparentColour(int sprite, uint8_t red, uint8_t green, uint8_t blue) = 0;
};

// A plain set of numbers in use, for code that has no renderer.
class InMemoryObjectSpace : public ObjectSpace {
 public:
  std::set<int> sprites, sprites3D, images;
  bool isSprite(int n) const override { return sprites.count(n) != 0; }
  bool isSprite3D(int n) const override { return sprites3D.count(n) != 0; }
  bool isImage(int n) const override { return images.count(n) != 0; }
  void setSpriteTransparentColour(int, uint8_t, uint8_t, uint8_t) override {}
};

// Colour in slot encoding (r + g*256 + b*65536); 0 keeps the platform's default key.
void SetTransparentColour(ObjectSpace& space, int sprite, uint32_t colour);

}  // namespace brontavel
