// The web page cannot run the machine code of a library image. It maps none: the demo plays
// without music and spectrum, as the player does without a library.
#include "music/library_loader.h"

namespace brontavel {

MappedLibrary* MapLibraryImage(const uint8_t*, size_t, SystemLibraries&, bool) {
  return nullptr;
}

void* FindImageExport(const MappedLibrary*, const char*) { return nullptr; }

void UnmapLibraryImage(MappedLibrary*) {}

}  // namespace brontavel
