// Turning a sprite over in place: upside down, left to right, or both.
#pragma once

namespace brontavel {

class Renderer;

inline constexpr int kMirrorLeftRight = 1;
inline constexpr int kMirrorUpsideDown = 2;
// Left to right from a source one column short, so the last column is left out.
inline constexpr int kMirrorLeftRightShort = 4;

// The flags combine (kMirrorLeftRight | kMirrorUpsideDown turns the sprite by half a turn);
// upside down goes first, then left to right, then the short left-to-right copy, all in one
// drawing block on the sprite itself.
void MirrorSprite(Renderer& renderer, int sprite, int flags);

}  // namespace brontavel
