/*
 * Builds a textured mesh from slot settings once, then draws it with a new world matrix and
 * texture transform each frame. Loading copies the starting angles into running ones, makes the
 * texture and sets up the 3D state in a pass of its own. Drawing adds the spin and texture steps
 * to the running values, so the speed of the motion depends on one call per frame. Freeing goes by
 * the texture number and the depth buffer flag that loading left in the object.
 */
#include "effects/3d/textured_object.h"

#include <cmath>

#include "core/slot_fields.h"
#include "fxlib/colour_key.h"
#include "fxlib/slot_picture.h"
#include "platform/picture.h"
#include "platform/trig.h"

namespace brontavel {
namespace {

constexpr int kTextureSide = 256;

TexturedObjectSettings readSettings(const Slots& slots) {
  TexturedObjectSettings s;
  s.objectType = slots.int32(R3DFields::objectType);
  s.cullMode = slots.int32(R3DFields::cullMode);
  // Only the three colour bytes count: 0xFF000000 becomes 0 and so means no transparent colour.
  s.transparentColour = slots.colour(R3DFields::transparentColour) & 0xFFFFFF;
  s.borderViewport = slots.int32(R3DFields::borderViewport);
  s.fogStart = slots.int32(R3DFields::fogStart);
  s.fogRange = slots.int32(R3DFields::fogRange);
  s.x = slots.float32(R3DFields::x);
  s.y = slots.float32(R3DFields::y);
  s.z = slots.float32(R3DFields::z);
  s.spinX = slots.float32(R3DFields::spinX);
  s.spinY = slots.float32(R3DFields::spinY);
  s.spinZ = slots.float32(R3DFields::spinZ);
  s.scrollU = slots.float32(R3DFields::scrollU);
  s.scrollV = slots.float32(R3DFields::scrollV);
  s.textureTurn = slots.float32(R3DFields::textureTurn);
  s.angleX = slots.float32(R3DFields::angleX);
  s.angleY = slots.float32(R3DFields::angleY);
  s.angleZ = slots.float32(R3DFields::angleZ);
  return s;
}

struct ModelPoint {
  float x, y, z;
};

TexturedVertex corner(const ModelPoint& p, float u, float v) { return {p.x, p.y, p.z, u, v}; }

// p1 to p4 take the picture's corners (0,0), (1,0), (0,1) and (1,1). The quad is cut along p2-p3,
// and both triangles run round in the same direction; otherwise culling would drop one half of a
// face.
void addQuad(std::vector<TexturedVertex>& mesh, const ModelPoint& p1, const ModelPoint& p2,
             const ModelPoint& p3, const ModelPoint& p4) {
  mesh.insert(mesh.end(), {corner(p1, 0, 0), corner(p2, 1, 0), corner(p3, 0, 1),
                           corner(p2, 1, 0), corner(p4, 1, 1), corner(p3, 0, 1)});
}

void addTriangle(std::vector<TexturedVertex>& mesh, const ModelPoint& p1, const ModelPoint& p2,
                 const ModelPoint& p3) {
  mesh.insert(mesh.end(), {corner(p1, 0, 0), corner(p2, 1, 0), corner(p3, 0, 1)});
}

// Empty for a type outside 0..3.
std::vector<TexturedVertex> meshOf(int32_t objectType) {
  std::vector<TexturedVertex> mesh;
  switch (objectType) {
    case kObjectCube:
      addQuad(mesh, {1, -1, 1}, {-1, -1, 1}, {1, -1, -1}, {-1, -1, -1});
      addQuad(mesh, {1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {-1, -1, 1});
      addQuad(mesh, {-1, 1, 1}, {1, 1, 1}, {-1, 1, -1}, {1, 1, -1});
      addQuad(mesh, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1});
      addQuad(mesh, {-1, 1, -1}, {1, 1, -1}, {-1, -1, -1}, {1, -1, -1});
      addQuad(mesh, {1, 1, -1}, {1, 1, 1}, {1, -1, -1}, {1, -1, 1});
      break;
    case kObjectPyramid:
      addTriangle(mesh, {0, 1, 0}, {-1, -1, 1}, {1, -1, 1});
      addTriangle(mesh, {0, 1, 0}, {1, -1, 1}, {1, -1, -1});
      addTriangle(mesh, {0, 1, 0}, {1, -1, -1}, {-1, -1, -1});
      addTriangle(mesh, {0, 1, 0}, {-1, -1, -1}, {-1, -1, 1});
      addQuad(mesh, {1, -1, 1}, {-1, -1, 1}, {1, -1, -1}, {-1, -1, -1});
      break;
    // Both share one square at z = 1, so turning the plane about X or Y also carries it round the
    // origin; worldMatrix tells the two types apart.
    case kObjectPlane:
    case kObjectFloor:
      addQuad(mesh, {1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {-1, -1, 1});
      break;
    default:
      break;
  }
  return mesh;
}

// Cull modes other than the three known ones draw every triangle.
int cullModeOf(int32_t cullMode) {
  return cullMode == kCullClockwise || cullMode == kCullCounterClockwise ? cullMode : kCullNone;
}

// Returns kNoObjectNumber when no number or sprite is to be had, which FreeTexturedObject takes as
// nothing to free.
int createTexture(EffectContext& context, const TexturedObjectSettings& settings) {
  Renderer& renderer = context.renderer;
  const int number = NextFreeObjectNumber(context);
  if (number == kNoObjectNumber ||
      !renderer.createSprite(number, kTextureSide, kTextureSide, true))
    return kNoObjectNumber;
  const PictureBytes picture = SlotPicture(context, R3DFields::texturePicture);
  Surface decoded;
  // An undecodable picture leaves the texture black.
  if (picture.data != nullptr && DecodePicture(picture.data, picture.size, decoded) &&
      renderer.beginDrawing(number)) {
    renderer.drawSurfaceStretched(decoded, {0, 0, decoded.width, decoded.height}, 0, 0,
                                  kTextureSide, kTextureSide);
    // The texels are finished before a key is picked, because UnusedColour works from the picture
    // as drawn.
    renderer.endDrawing();
  }
  // The renderer leaves out the key colour of every texture, so a texture without a
  // transparent colour is keyed with a colour none of its texels has.
  if (settings.transparentColour != 0)
    SetTransparentColour(renderer, number, settings.transparentColour);
  else
    renderer.setSpriteKey(number, UnusedColour(renderer.spriteSurface(number)->pixels));
  return number;
}

Matrix4 worldMatrix(const TexturedObject& object) {
  const TexturedObjectSettings& s = object.settings;
  // The floor keeps the tilt its X field gives it; its spin angles are not used.
  if (s.objectType == kObjectFloor)
    return MultiplyMatrices(RotationXMatrix(s.x), TranslationMatrix(0, s.y, s.z));
  // Matrix products depend on their order, here Z, Y, X and then the translation. The running
  // angles are used, not the starting ones in the settings.
  const Matrix4 turned = MultiplyMatrices(
      MultiplyMatrices(RotationZMatrix(object.angleZ), RotationYMatrix(object.angleY)),
      RotationXMatrix(object.angleX));
  return MultiplyMatrices(turned, TranslationMatrix(s.x, s.y, s.z));
}

// The scroll, when there is one, replaces the turn.
TextureTransform advanceTexture(TexturedObject& object) {
  // Each call moves the running values on by one step: scrollU 0.25 gives offsets 0.25, 0.5, 0.75.
  // With both motions set the angle still advances, though its transform is overwritten; with
  // neither, the default transform is returned.
  const TexturedObjectSettings& s = object.settings;
  TextureTransform transform;
  if (s.textureTurn != 0) {
    object.textureAngle += s.textureTurn;
    const float c = Cos(object.textureAngle), sine = Sin(object.textureAngle);
    transform = {c, -sine, sine, c, 0, 0};
  }
  if (s.scrollU != 0 || s.scrollV != 0) {
    object.offsetU += s.scrollU;
    object.offsetV += s.scrollV;
    transform = {1, 0, 0, 1, object.offsetU, object.offsetV};
  }
  return transform;
}

// An offset that has become infinite or NaN stays so whatever is added, so a scrolled object then
// stays hidden until a load resets it.
bool isFinite(const TextureTransform& t) {
  return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
         std::isfinite(t.offsetU) && std::isfinite(t.offsetV);
}

}  // namespace

void LoadTexturedObject(TexturedObject& object, EffectContext& context) {
  Renderer& renderer = context.renderer;
  object.settings = readSettings(context.slots);
  const TexturedObjectSettings& s = object.settings;
  object.angleX = s.angleX;
  object.angleY = s.angleY;
  object.angleZ = s.angleZ;
  object.offsetU = object.offsetV = object.textureAngle = 0;

  // A pass opened before (the reflection's) means the passes run without a depth buffer.
  if (!context.controls.passOpenedDuringLoad)
    object.createdDepthBuffer = renderer.createDepthBuffer();
  object.texture = createTexture(context, s);

  renderer.begin3D(kBackBuffer);
  // Set only now, since the depth buffer test above reads the same flag and would otherwise skip
  // this object's own buffer.
  context.controls.passOpenedDuringLoad = true;
  if (s.borderViewport != 0) {
    const Screen& screen = context.screen;
    // Leaves out both border bands: H 480 and B 40 give a viewport 400 high starting at row 40.
    renderer.setViewport({0, screen.B, screen.W, screen.H - 2 * screen.B});
  }
  renderer.setViewMatrix(IdentityMatrix());
  renderer.setCullMode(cullModeOf(s.cullMode));
  if (s.fogRange != 0) {
    const float start = static_cast<float>(s.fogStart);
    // Fog runs from start to start plus range, so 10 and 20 end at 30; adding as floats avoids
    // integer overflow for large slot values.
    renderer.setFog(true, start, start + static_cast<float>(s.fogRange));
  }
  object.mesh = meshOf(s.objectType);
  renderer.end3D();
  object.loaded = true;
}

void DrawTexturedObject(TexturedObject& object, EffectContext& context) {
  if (!object.loaded) return;
  const TexturedObjectSettings& s = object.settings;
  // The spin is added before drawing, so the first frame shows the starting angles plus one step.
  object.angleX += s.spinX;
  object.angleY += s.spinY;
  object.angleZ += s.spinZ;
  Renderer& renderer = context.renderer;
  renderer.setCullMode(cullModeOf(s.cullMode));
  const TextureTransform transform = advanceTexture(object);
  // Texture motion from a slot can run to infinity or NaN; such a frame shows nothing.
  if (isFinite(transform)) {
    renderer.setTextureTransform(transform);
    renderer.setWorldMatrix(worldMatrix(object));
    renderer.drawTriangles(object.texture, object.mesh.data(), object.mesh.size());
  }
  // Reset even when the frame was skipped, so that what is drawn next does not inherit this
  // object's culling.
  renderer.setCullMode(kCullNone);
}

// Frees only what the object holds, then clears the number and flags, so a second call frees
// nothing and later draws return at once.
void FreeTexturedObject(TexturedObject& object, EffectContext& context) {
  object.mesh = {};
  if (object.texture != kNoObjectNumber) context.renderer.freeSprite(object.texture);
  if (object.createdDepthBuffer) context.renderer.freeDepthBuffer();
  object.texture = kNoObjectNumber;
  object.createdDepthBuffer = false;
  object.loaded = false;
}

}  // namespace brontavel
