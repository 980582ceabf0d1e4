// Maps arbitrary bytes as a library image and looks up exports. The entry point is never
// called: a well-formed AMD64 image made of fuzz data would otherwise run arbitrary code.
#include <cstddef>
#include <cstdint>
#include <string>

#include "music/library_loader.h"

namespace {

int __attribute__((ms_abi)) Harmless() { return 0; }

// Every module and function exists, so fuzz input reaches every step of the load.
class AnythingGoes : public brontavel::SystemLibraries {
 public:
  void* loadModule(const std::string&) override {
    ++open;
    return this;
  }
  void* findFunction(void*, const std::string&, uint16_t) override { return reinterpret_cast<void*>(&Harmless); }
  void releaseModule(void*) override { --open; }
  int open = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AnythingGoes system;
  brontavel::MappedLibrary* library = brontavel::MapLibraryImage(data, size, system, false);
  if (library) {
    brontavel::FindImageExport(library, "VELQ_Play");
    brontavel::FindImageExport(library, "");
  }
  brontavel::UnmapLibraryImage(library);
  if (system.open != 0) __builtin_trap();
  return 0;
}
