// The web page cannot run the machine code of a library image. Where a slot holds this
// project's own music-player or spectrum image, byte for byte as this build made it, the page
// runs the same library compiled into it from src/music/libs, its imports bound to the
// system libraries' functions as the loader binds an image's; any other image maps as none
// (the demo plays without it).
#include <cstring>

#include "music/library_images.h"
#include "music/library_loader.h"

typedef unsigned int u32;
typedef unsigned short u16;
typedef unsigned long long usize;
typedef void* Handle;

// The exports of the compiled-in libraries (their DllMain renamed by the build).
extern "C" {
int VELQ_Play(const void* data, int length);
void VELQ_Stop(void);
short* VELQ_GetFFT(void);
int PlayerLibraryMain(void* module, u32 reason, void* reserved);
int SpectrumLibraryMain(void* module, u32 reason, void* reserved);
}

namespace brontavel {
namespace {

// Every function the two libraries import, in the order of the Bound table below.
struct Import {
  const char* module;
  const char* name;
};
constexpr Import kImports[] = {
    {"KERNEL32.dll", "GetProcessHeap"}, {"KERNEL32.dll", "HeapAlloc"},
    {"KERNEL32.dll", "HeapFree"},       {"KERNEL32.dll", "CreateEventA"},
    {"KERNEL32.dll", "SetEvent"},       {"KERNEL32.dll", "CreateThread"},
    {"KERNEL32.dll", "WaitForSingleObject"}, {"KERNEL32.dll", "CloseHandle"},
    {"WINMM.dll", "waveOutOpen"},       {"WINMM.dll", "waveOutPrepareHeader"},
    {"WINMM.dll", "waveOutWrite"},      {"WINMM.dll", "waveOutUnprepareHeader"},
    {"WINMM.dll", "waveOutReset"},      {"WINMM.dll", "waveOutClose"},
    {"OPENMPT.dll", "OpenModule"},      {"OPENMPT.dll", "RenderModule"},
    {"OPENMPT.dll", "CloseModule"},     {"SIDPLAY.dll", "OpenSid"},
    {"SIDPLAY.dll", "RenderSid"},       {"SIDPLAY.dll", "CloseSid"},
    {"VELQAUD.dll", "GetLatestSamples"},
};
constexpr size_t kImportCount = std::size(kImports);
constexpr size_t kFirstSpectrumImport = 20;

// Where each import is bound, as the system libraries gave it.
void* bound[kImportCount] = {};

struct OwnLibrary {
  const LibraryImage& image;
  size_t firstImport, importCount;
  int (*main)(void*, u32, void*);
  struct Export {
    const char* name;
    void* address;
  } exports[2];
};

const OwnLibrary kOwnLibraries[] = {
    {kPlayerLibraryImage, 0, kFirstSpectrumImport, PlayerLibraryMain,
     {{"VELQ_Play", reinterpret_cast<void*>(VELQ_Play)},
      {"VELQ_Stop", reinterpret_cast<void*>(VELQ_Stop)}}},
    {kSpectrumLibraryImage, kFirstSpectrumImport, kImportCount - kFirstSpectrumImport,
     SpectrumLibraryMain, {{"VELQ_GetFFT", reinterpret_cast<void*>(VELQ_GetFFT)}, {}}},
};

const OwnLibrary* LibraryOf(const MappedLibrary* library) {
  return reinterpret_cast<const OwnLibrary*>(library->codeBase);
}

template <typename Function>
Function Bound(size_t index) {
  return reinterpret_cast<Function>(bound[index]);
}

}  // namespace

MappedLibrary* MapLibraryImage(const uint8_t* image, size_t size, SystemLibraries& system,
                               bool callEntryPoint) {
  if (!image) return nullptr;
  const OwnLibrary* own = nullptr;
  for (const OwnLibrary& candidate : kOwnLibraries) {
    if (HoldsLibraryImage(image, size, candidate.image)) own = &candidate;
  }
  if (!own) return nullptr;
  auto* library = new MappedLibrary;
  library->codeBase = reinterpret_cast<uint8_t*>(const_cast<OwnLibrary*>(own));
  library->imageSize = static_cast<uint32_t>(own->image.size);
  library->system = &system;
  for (size_t i = own->firstImport; i < own->firstImport + own->importCount; ++i) {
    void* module = system.loadModule(kImports[i].module);
    if (module) library->libraryHandles.push_back(module);
    bound[i] = module ? system.findFunction(module, kImports[i].name, 0) : nullptr;
    if (!bound[i]) {
      UnmapLibraryImage(library);
      return nullptr;
    }
  }
  if (callEntryPoint) {
    if (!own->main(library, kDllProcessAttach, nullptr)) {
      UnmapLibraryImage(library);
      return nullptr;
    }
    library->initialised = true;
  }
  return library;
}

void* FindImageExport(const MappedLibrary* library, const char* name) {
  if (!library || !name) return nullptr;
  for (const auto& entry : LibraryOf(library)->exports) {
    if (entry.name && std::strcmp(entry.name, name) == 0) return entry.address;
  }
  return nullptr;
}

void UnmapLibraryImage(MappedLibrary* library) {
  if (!library) return;
  if (library->initialised) LibraryOf(library)->main(library, kDllProcessDetach, nullptr);
  for (void* module : library->libraryHandles) library->system->releaseModule(module);
  delete library;
}

}  // namespace brontavel

// What the compiled-in libraries import, each forwarded to the function it was bound to;
// the libraries' own types (imports.h) become the system functions' where they differ.
using brontavel::Bound;

extern "C" {

void* GetProcessHeap(void) { return Bound<void* (*)()>(0)(); }
void* HeapAlloc(void* heap, u32 flags, usize bytes) {
  return Bound<void* (*)(void*, uint32_t, size_t)>(1)(heap, flags, static_cast<size_t>(bytes));
}
int HeapFree(void* heap, u32 flags, void* block) {
  return Bound<int32_t (*)(void*, uint32_t, void*)>(2)(heap, flags, block);
}
Handle CreateEventA(void* attributes, int manualReset, int initialState, const char* name) {
  return Bound<void* (*)(void*, int32_t, int32_t, const char*)>(3)(attributes, manualReset,
                                                                  initialState, name);
}
int SetEvent(Handle event) { return Bound<int32_t (*)(void*)>(4)(event); }
Handle CreateThread(void* attributes, usize stackSize, u32 (*start)(void*), void* parameter,
                    u32 flags, u32* threadId) {
  return Bound<void* (*)(void*, size_t, uint32_t (*)(void*), void*, uint32_t, uint32_t*)>(5)(
      attributes, static_cast<size_t>(stackSize), start, parameter, flags, threadId);
}
u32 WaitForSingleObject(Handle object, u32 milliseconds) {
  return Bound<uint32_t (*)(void*, uint32_t)>(6)(object, milliseconds);
}
int CloseHandle(Handle object) { return Bound<int32_t (*)(void*)>(7)(object); }

u32 waveOutOpen(Handle* device, u32 deviceId, const void* format, usize callback, usize instance,
                u32 flags) {
  return Bound<uint32_t (*)(void**, uint32_t, const void*, uintptr_t, uintptr_t, uint32_t)>(8)(
      device, deviceId, format, static_cast<uintptr_t>(callback),
      static_cast<uintptr_t>(instance), flags);
}
u32 waveOutPrepareHeader(Handle device, void* header, u32 headerSize) {
  return Bound<uint32_t (*)(void*, void*, uint32_t)>(9)(device, header, headerSize);
}
u32 waveOutWrite(Handle device, void* header, u32 headerSize) {
  return Bound<uint32_t (*)(void*, void*, uint32_t)>(10)(device, header, headerSize);
}
u32 waveOutUnprepareHeader(Handle device, void* header, u32 headerSize) {
  return Bound<uint32_t (*)(void*, void*, uint32_t)>(11)(device, header, headerSize);
}
u32 waveOutReset(Handle device) { return Bound<uint32_t (*)(void*)>(12)(device); }
u32 waveOutClose(Handle device) { return Bound<uint32_t (*)(void*)>(13)(device); }

void* OpenModule(const void* data, int length) {
  return Bound<void* (*)(const void*, int32_t)>(14)(data, length);
}
int RenderModule(void* module, short* frames, int frameCount) {
  return Bound<int32_t (*)(void*, int16_t*, int32_t)>(15)(module, frames, frameCount);
}
void CloseModule(void* module) { Bound<void (*)(void*)>(16)(module); }
void* OpenSid(const void* data, int length) {
  return Bound<void* (*)(const void*, int32_t)>(17)(data, length);
}
int RenderSid(void* sid, short* frames, int frameCount) {
  return Bound<int32_t (*)(void*, int16_t*, int32_t)>(18)(sid, frames, frameCount);
}
void CloseSid(void* sid) { Bound<void (*)(void*)>(19)(sid); }

void GetLatestSamples(short* frames, int frameCount) {
  Bound<void (*)(int16_t*, int32_t)>(20)(frames, frameCount);
}

}  // extern "C"
