// The images of this project's own music-player and spectrum libraries, as this build made
// them from src/music/libs (bv_library_images). The web page runs the same libraries compiled
// into it where a demo's slot holds one of these images; the editor warns of any other.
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

// True when the slot's bytes are the image followed by nothing but zeros. The CheckSum may
// differ: the editor fills in the one the build leaves 0.
bool HoldsLibraryImage(const uint8_t* slot, size_t size, const LibraryImage& image);

}  // namespace brontavel
