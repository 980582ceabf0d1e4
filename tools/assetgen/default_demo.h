// The default demo's generated assets.
#pragma once

#include <string>

namespace brontavel::assetgen {

// font08.png, font16.png, font32.png, gradient.png, plane.png and music.mod into the folder
// (ending in "/"); throws when a file cannot be written.
void WriteDefaultDemo(const std::string& folder);

}  // namespace brontavel::assetgen
