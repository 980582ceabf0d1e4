// The images of this project's own music-player and spectrum libraries, as this build made
// them from src/music/libs: the web page runs the same libraries compiled into it where a
// demo's slot holds one of these images.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brontavel {

struct LibraryImage {
  const uint8_t* bytes;
  size_t size;
};

extern const LibraryImage kPlayerLibraryImage;
extern const LibraryImage kSpectrumLibraryImage;

}  // namespace brontavel
