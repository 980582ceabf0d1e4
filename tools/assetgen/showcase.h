// The showcase demo's generated assets.
#pragma once

#include <string>

namespace brontavel::assetgen {

// The fonts, the gradient, logo.png, background.png, mask.png (its frame around the playfield
// between borders of the given height), bob0.png .. bob7.png, band.png, stars.png, cube.png and
// music.xm into the folder (ending in "/"); throws when a file cannot be written.
void WriteShowcase(const std::string& folder, int borderHeight);

}  // namespace brontavel::assetgen
