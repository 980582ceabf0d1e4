// Maps arbitrary bytes as a library image and looks up exports, as they are and with their
// CheckSum made right. The entry point is never called: a well-formed AMD64 image made of
// fuzz data would otherwise run arbitrary code.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "music/library_loader.h"
#include "platform/fields.h"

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

void MapAndLookUp(const uint8_t* data, size_t size) {
  AnythingGoes system;
  brontavel::MappedLibrary* library = brontavel::MapLibraryImage(data, size, system, false);
  if (library) {
    brontavel::FindImageExport(library, "VELQ_Play");
    brontavel::FindImageExport(library, "");
  }
  brontavel::UnmapLibraryImage(library);
  if (system.open != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MapAndLookUp(data, size);
  // Fuzz data seldom sums to its CheckSum; with the right one written in, it also reaches
  // everything the loader does after the sum.
  if (size < 64) return 0;
  std::vector<uint8_t> sealed(data, data + size);
  const uint64_t checkSumAt = uint64_t{brontavel::readUint32(sealed.data() + 60)} + 24 + 64;
  if (checkSumAt + 4 > size) return 0;
  brontavel::writeInt32(sealed.data() + checkSumAt, 0);
  if (brontavel::FillLibraryImageChecksum(sealed.data(), size)) MapAndLookUp(sealed.data(), size);
  return 0;
}
