/*
 * Turns a text description into points, four-cornered surfaces and colour sprites, then redraws
 * them frame by frame. Loading works out a surface's size as its line is read, so the point lines
 * must come before the surface lines that use them. Drawing moves the spin and the centre first,
 * projects the points in place, builds fx.faces from the results, sorts that list by depth and
 * paints it in order. Filled faces need a colour sprite from SetVectorColour, and shading shows
 * only once CreateShadeSprites has run.
 */
#include "fxlib/vector_object.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fields.h"
#include "fxlib/description.h"
#include "fxlib/fxlib.h"
#include "fxlib/numeric.h"
#include "platform/render.h"

namespace brontavel {
namespace {

constexpr int kColourSpriteSide = 32;
constexpr uint32_t kWhiteShade = 0xFFFFFF, kDarkShade = 0x050505;
// A declared count needs no more entries than the largest text has bytes: points and
// surfaces past its lines all sit at point 0 and draw nothing.
constexpr int64_t kMaxDeclaredCount = 10240;

// The spare entries let loops run from 0 up to and including the count. Widening to 64 bits first
// keeps the largest count from overflowing: 8 gives 10 entries, -5 gives none and 2147483647 gives
// 10242.
size_t entriesFor(int32_t count) {
  return static_cast<size_t>(std::clamp<int64_t>(int64_t{count} + 2, 0, kMaxDeclaredCount + 2));
}

int32_t field(const std::string& value, int number) {
  return DescriptionInteger(DescriptionField(value, number));
}

// Splits at '=' and reads the second part, so n=12 counts 12.
int32_t countOf(const std::string& value) {
  return DescriptionInteger(DescriptionField(value, 2, '='));
}

// Frees what the pair held and makes it a one-colour square with its 3D sprite.
void makeFilledSprite(int& sprite, int& sprite3D, Renderer& renderer,
                      ObjectNumberAllocator& numbers, uint32_t pixel) {
  // The 3D sprite is made from the sprite, so it is freed first. Both numbers are then cleared, so
  // a failure below leaves an empty pair that drawing skips.
  if (sprite3D != kNoObjectNumber) renderer.freeSprite3D(sprite3D);
  if (sprite != kNoObjectNumber) renderer.freeSprite(sprite);
  sprite = sprite3D = kNoObjectNumber;
  const int number = NextFreeObjectNumber(numbers, renderer);
  if (number == kNoObjectNumber ||
      !renderer.createSprite(number, kColourSpriteSide, kColourSpriteSide, true))
    return;
  sprite = number;
  if (renderer.beginDrawing(number)) {
    renderer.drawBox(0, 0, kColourSpriteSide, kColourSpriteSide, pixel, true);
    renderer.endDrawing();
  }
  // Keyed on a colour the square does not hold, so black squares draw too.
  renderer.setSpriteKey(number, pixel ^ 1);
  if (renderer.createSprite3D(number, number)) sprite3D = number;
}

// Corner numbers come straight from the text, so they pass this test before they index fx.points.
bool isCorner(const FXLib& fx, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < fx.points.size();
}

// Ties keep the Z extent.
int32_t surfaceSize(const FXLib& fx, const VectorSurface& surface) {
  // Adds up absolute coordinates over the valid corners; a corner named twice counts twice.
  // Corners at x 50 or -50, y 20 or -20 and z 10 give sums of 200, 80 and 40, so the size is 200.
  // It uses the unrotated points, so it stays the same while the object spins.
  float sx = 0, sy = 0, sz = 0;
  for (int32_t corner : {surface.c1, surface.c2, surface.c3, surface.c4}) {
    if (!isCorner(fx, corner)) continue;
    const VectorPoint& p = fx.points[static_cast<size_t>(corner)];
    sx += std::fabs(p.x);
    sy += std::fabs(p.y);
    sz += std::fabs(p.z);
  }
  int32_t size = rnd(sz);
  if (sx > sy && sx > sz) size = rnd(sx);
  if (sy > sx && sy > sz) size = rnd(sy);
  return size;
}

void readSurface(FXLib& fx, VectorSurface& surface, const std::string& value) {
  surface.c1 = field(value, 1);
  surface.c2 = field(value, 2);
  surface.c3 = field(value, 3);
  surface.c4 = field(value, 4);
  surface.colour = field(value, 5);
  surface.alpha = field(value, 6);
  // Scaled once here: 10 in the text is stored as 25, and 0 leaves the face unshaded.
  surface.light = rnd(field(value, 7) * 2.5);
  // Needs the corner numbers set above and their points already read; a point not yet read sits at
  // 0 and adds nothing.
  surface.size = surfaceSize(fx, surface);
}

void showOnCorners(Renderer& renderer, int sprite3D, const FaceRecord& face, int opacity) {
  const ScreenPoint corners[4] = {
      {static_cast<float>(face.x1), static_cast<float>(face.y1)},
      {static_cast<float>(face.x2), static_cast<float>(face.y2)},
      {static_cast<float>(face.x3), static_cast<float>(face.y3)},
      {static_cast<float>(face.x4), static_cast<float>(face.y4)}};
  renderer.placeSprite3DCorners(sprite3D, corners);
  renderer.showSprite3D(sprite3D, 0, 0, opacity);
}

// Null for a number outside the table. A filled face then gets no colour, though its shade is
// still drawn, and an outline falls back to pixel 0.
const VectorColourEntry* colourEntry(const FXLib& fx, int32_t colour) {
  if (colour < 0 || colour >= kVectorColourTableSize) return nullptr;
  return &fx.vectorColours[static_cast<size_t>(colour)];
}

void drawOutline(Renderer& renderer, const FXLib& fx, const FaceRecord& face) {
  const VectorColourEntry* entry = colourEntry(fx, face.colour);
  const uint32_t pixel =
      entry ? pixelFromColour(static_cast<uint32_t>(entry->red) |
                              static_cast<uint32_t>(entry->green) << 8 |
                              static_cast<uint32_t>(entry->blue) << 16)
            : 0;
  if (!renderer.beginDrawing(kBackBuffer)) return;
  // Joins the corners in their listed order and closes back to the first, so they must run round
  // the edge of the face; listing two neighbours the wrong way round would cross the lines.
  renderer.drawLine(face.x1, face.y1, face.x2, face.y2, pixel);
  renderer.drawLine(face.x2, face.y2, face.x3, face.y3, pixel);
  renderer.drawLine(face.x3, face.y3, face.x4, face.y4, pixel);
  renderer.drawLine(face.x4, face.y4, face.x1, face.y1, pixel);
  renderer.endDrawing();
}

// Writes screen positions and depths beside the model coordinates, which stay untouched, so
// rounding does not build up from frame to frame.
void projectPoints(FXLib& fx) {
  VectorObjectState& object = fx.vectorObject;
  // The count is inclusive. The signed size - 1 makes an empty array give -1, so the loop does not
  // run.
  const int64_t last = std::min<int64_t>(object.pointCount, int64_t(fx.points.size()) - 1);
  for (int64_t i = 0; i <= last; ++i) {
    VectorPoint& p = fx.points[static_cast<size_t>(i)];
    const float oz = UpdateAnimation(p.animZ);
    const float ox = UpdateAnimation(p.animX);
    const float oy = UpdateAnimation(p.animY);
    const RotatedPoint r = RotatePoint(object.spin, p.x, p.y, p.z, ox, oy, oz);
    p.x2 = r.x2;
    p.y1 = r.y1;
    p.z1 = r.z1;
    // The centre's z is part of each depth, which is why ShadeFace compares a face's four summed
    // depths with four times that z.
    const float z = r.z2 + object.z.base;
    const ProjectedPoint s = ProjectPoint(r.x3, r.y3, z, fx.displayWidth, fx.displayHeight,
                                          object.x.base, object.y.base);
    p.sx = s.x;
    p.sy = s.y;
    p.depth = z;
  }
}

// A face naming a corner outside the point array has no record.
void buildFaces(FXLib& fx) {
  const VectorObjectState& object = fx.vectorObject;
  fx.faces.clear();
  const int64_t last = std::min<int64_t>(object.surfaceCount, int64_t(fx.surfaces.size()) - 1);
  for (int64_t i = 0; i <= last; ++i) {
    const VectorSurface& s = fx.surfaces[static_cast<size_t>(i)];
    if (!isCorner(fx, s.c1) || !isCorner(fx, s.c2) || !isCorner(fx, s.c3) || !isCorner(fx, s.c4))
      continue;
    const VectorPoint& p1 = fx.points[static_cast<size_t>(s.c1)];
    const VectorPoint& p2 = fx.points[static_cast<size_t>(s.c2)];
    const VectorPoint& p3 = fx.points[static_cast<size_t>(s.c3)];
    const VectorPoint& p4 = fx.points[static_cast<size_t>(s.c4)];
    FaceRecord face;
    face.x1 = p1.sx, face.y1 = p1.sy, face.x2 = p2.sx, face.y2 = p2.sy;
    face.x3 = p3.sx, face.y3 = p3.sy, face.x4 = p4.sx, face.y4 = p4.sy;
    // A sum sorts the same as an average and saves the division.
    face.depth = p1.depth + p2.depth + p3.depth + p4.depth;
    face.colour = s.colour;
    face.alpha = s.alpha;
    face.light = s.light;
    face.size = s.size;
    fx.faces.push_back(face);
  }
}

}  // namespace

int32_t LoadVectorDescription(FXLib& fx, Backend& backend, Renderer& renderer,
                              ObjectNumberAllocator& numbers, const uint8_t* begin,
                              const uint8_t* end) {
  QueryDisplaySize(fx, backend);
  VectorObjectState& object = fx.vectorObject;
  size_t point = 0, surface = 0;
  for (const std::string& line : ReadDescriptionText(begin, end)) {
    if (LineHasKey(line, "points", 6)) {
      object.pointCount = countOf(DescriptionValue(line, 7));
      fx.points.assign(entriesFor(object.pointCount), VectorPoint{});
    }
    if (LineHasKey(line, "surfaces", 8)) {
      object.surfaceCount = countOf(DescriptionValue(line, 1));
      fx.surfaces.assign(entriesFor(object.surfaceCount), VectorSurface{});
    }
    if (LineHasKey(line, "data", 4)) {
      const std::string value = DescriptionValue(line, 5);
      // The first data line fills point 0. The points line must come earlier to size the array;
      // data lines beyond its end are counted but dropped.
      if (point < fx.points.size()) {
        VectorPoint& p = fx.points[point];
        p.x = static_cast<float>(field(value, 1));
        p.y = static_cast<float>(field(value, 2));
        p.z = static_cast<float>(field(value, 3));
      }
      ++point;
    }
    if (LineHasKey(line, "poly", 4)) {
      if (surface < fx.surfaces.size())
        readSurface(fx, fx.surfaces[surface], DescriptionValue(line, 5));
      ++surface;
    }
    const std::string value = DescriptionValue(line, 6);
    if (LineHasKey(line, "color", 5)) {
      // The 64-bit sum cannot overflow, and the cast below keeps its low 32 bits. Fields 255, 128
      // and 0 give 255 + 32768 = 33023, which SetVectorColour splits again; a red of 256 would
      // carry into green.
      const int64_t packed = int64_t{field(value, 2)} + 256 * int64_t{field(value, 3)} +
                             65536 * int64_t{field(value, 4)};
      SetVectorColour(fx, backend, renderer, numbers, field(value, 1),
                      static_cast<uint32_t>(packed));
    }
    const AnimationAxis axis = AnimationLineAxis(line);
    if (axis == AnimationAxis::None) continue;
    const int32_t index = field(value, 1);
    // The points line must come before the animation lines, since an index is checked against the
    // count and the array as they stand now.
    if (index < 0 || index > object.pointCount || static_cast<size_t>(index) >= fx.points.size())
      continue;
    SetAnimation(AnimationRecord(fx.points[static_cast<size_t>(index)], axis), field(value, 2),
                 static_cast<float>(field(value, 3)), field(value, 4), field(value, 5));
  }
  return object.pointCount;
}

void SetVectorColour(FXLib& fx, Backend& backend, Renderer& renderer,
                     ObjectNumberAllocator& numbers, int32_t index, uint32_t colour) {
  QueryDisplaySize(fx, backend);
  VectorColourEntry& entry = fx.vectorColours[static_cast<size_t>(
      std::clamp(index, 0, kLastVectorColour))];
  makeFilledSprite(entry.sprite, entry.sprite3D, renderer, numbers, pixelFromColour(colour));
  // The channels are kept beside the sprite because drawOutline draws its lines from them, even
  // when the sprite could not be made.
  entry.red = static_cast<int32_t>(colour & 255);
  entry.green = static_cast<int32_t>((colour >> 8) & 255);
  entry.blue = static_cast<int32_t>((colour >> 16) & 255);
}

// Two plain squares serve all shades: ShadeFace picks one of them and a level, which becomes its
// opacity over the face.
void CreateShadeSprites(FXLib& fx, Renderer& renderer, ObjectNumberAllocator& numbers) {
  Texture3DEntry& white = fx.vectorObject.whiteShade;
  Texture3DEntry& dark = fx.vectorObject.darkShade;
  makeFilledSprite(white.sprite, white.sprite3D, renderer, numbers, kWhiteShade);
  makeFilledSprite(dark.sprite, dark.sprite3D, renderer, numbers, kDarkShade);
}

// With a centre z of 500, a summed depth of 2040, size 80 and light 25, r is 3.2 and the level is
// 40 / 3.2 = 12.5 on the dark sprite. When the depth equals four times the centre's z, level and
// sprite stay as the previous face left them.
void ShadeFace(FaceShade& shade, const FaceRecord& face, const VectorObjectState& object) {
  const float r = static_cast<float>(face.size) / static_cast<float>(face.light);
  const int64_t zq = rnd(object.z.base * 4.0f);
  const int64_t d = rnd(face.depth);
  if (d > zq) {
    shade.level = static_cast<float>(d - zq) / r;
    shade.sprite = &object.darkShade;
  } else if (d < zq) {
    shade.level = static_cast<float>(zq - d) / r;
    shade.sprite = &object.whiteShade;
  }
  // A face of size 0 makes r zero and the level infinite, which this brings down to 255.
  shade.level = std::clamp(shade.level, 0.0f, 255.0f);
}

void DrawVectorObject(FXLib& fx, Renderer& renderer) {
  VectorObjectState& object = fx.vectorObject;
  UpdateSpin(object.spin);
  // A swinging axis moves around 0: the swing overwrites the centre.
  for (CentreAxis* axis : {&object.x, &object.y, &object.z})
    if (axis->amplitude != 0) axis->base = UpdateSwing(*axis);
  projectPoints(fx);
  buildFaces(fx);
  // Must follow the projection, which sets this frame's depths; later faces are painted over
  // earlier ones.
  DepthSort(fx.faces, &FaceRecord::depth);

  const bool filled = object.outlineMode == 0;
  // Faces turn away as the object spins, so culling is off to show them from both sides.
  if (filled) renderer.setCullMode(kCullNone);
  // Lives outside the loop so that a face level with the centre can take over the previous shade.
  // It starts without a sprite, so no shade is drawn until a face has chosen one.
  FaceShade shade;
  for (const FaceRecord& face : fx.faces) {
    if (face.light > 0) ShadeFace(shade, face, object);
    if (!filled) {
      drawOutline(renderer, fx, face);
      continue;
    }
    const VectorColourEntry* entry = colourEntry(fx, face.colour);
    // The colour goes down first, and the shade is blended over it on the same corners.
    if (entry && entry->sprite3D != kNoObjectNumber)
      showOnCorners(renderer, entry->sprite3D, face, face.alpha);
    if (face.light > 0 && shade.sprite && shade.sprite->sprite3D != kNoObjectNumber)
      showOnCorners(renderer, shade.sprite->sprite3D, face, rnd(shade.level));
  }
}

}  // namespace brontavel
