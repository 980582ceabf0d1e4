// Maps a Windows DLL file image (PE32 or PE32+) from memory into this process, binds its
// imports to the platform's system libraries, runs its entry point and finds its exports.
// Only images built for this machine (AMD64) are ever run; exports and entry points use the
// Windows x64 calling convention. Every header value is checked before use: a malformed image
// is refused, never read or written outside the stored bytes or the mapping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brontavel {

// The platform's system libraries, as the loader sees them.
class SystemLibraries {
 public:
  virtual ~SystemLibraries() = default;
  // A module handle for the name (matched case-insensitively), or nullptr when unknown.
  // Every handle returned is given back with releaseModule exactly once.
  virtual void* loadModule(const std::string& name) = 0;
  // The address of a function by exact name, or by ordinal when name is empty;
  // nullptr when unknown.
  virtual void* findFunction(void* module, const std::string& name, uint16_t ordinal) = 0;
  virtual void releaseModule(void* module) = 0;
};

// DllMain and every export are called with this convention.
using LibraryEntryPoint = int(__attribute__((ms_abi)) *)(void* module, uint32_t reason, void* reserved);
constexpr uint32_t kDllProcessDetach = 0;
constexpr uint32_t kDllProcessAttach = 1;

// What a successful map returns; owned by the caller until UnmapLibraryImage. Read only.
struct MappedLibrary {
  uint8_t* codeBase = nullptr;   // where the image is mapped
  size_t reservedSize = 0;       // the whole reservation, page-rounded
  uint32_t imageSize = 0;        // SizeOfImage: every RVA used lies below it
  uint32_t entryPointRva = 0;    // 0: no entry point
  uint32_t exportRva = 0;        // export directory, 0 when absent
  uint32_t exportSize = 0;
  std::vector<void*> libraryHandles;  // system libraries loaded for the imports
  std::vector<int> pageProtections;   // PageRights of every page, as finally set
  SystemLibraries* system = nullptr;
  bool initialised = false;  // the entry point accepted the attach call
};

// nullptr when the image is damaged (a CheckSum other than 0 that its bytes do not sum to),
// malformed, cut short (a section's data or its entry point past
// the bytes it holds), built for another machine, needs a module or function the system
// libraries lack, or its entry point refuses the attach: all but the last are found before
// any of its code runs. The image is
// only read, during the call. callEntryPoint false maps and binds without running any of
// the image's code (for inputs that must never be executed, such as fuzz data); the
// library is then not initialised and unmapping calls nothing either.
MappedLibrary* MapLibraryImage(const uint8_t* image, size_t size, SystemLibraries& system,
                               bool callEntryPoint = true);

// What MapLibraryImage would refuse in this image, in words that follow the image's name
// ("imports Foo of KERNEL32.dll, which the system libraries lack"); empty when it maps. None
// of the image's code runs: an editor checks every library it packs with this.
std::string CheckLibraryImage(const uint8_t* image, size_t size, SystemLibraries& system);

// The CheckSum the image's optional header should hold, computed as the system computes it
// over the file the image was, the field itself taken as 0. The file's length is what its own
// headers give (headers, sections' raw data, a symbol table or certificates after them), so
// the zeros of a slot after it are not counted. 0 when the image is malformed.
uint32_t LibraryImageChecksum(const uint8_t* image, size_t size);

// Writes LibraryImageChecksum into an image linked without one (CheckSum 0), so that damage
// to it is found when it is mapped. An image that holds a CheckSum, right or wrong, or that
// is malformed is left as it is; true when the field was written.
bool FillLibraryImageChecksum(uint8_t* image, size_t size);

// The export's address by exact, case-sensitive name, or nullptr.
void* FindImageExport(const MappedLibrary* library, const char* name);

// Detaches, releases the system libraries and unmaps; nullptr does nothing.
void UnmapLibraryImage(MappedLibrary* library);

}  // namespace brontavel
