// The platform's system libraries that the carried DLLs import: small built-in modules named
// like their Windows counterparts (KERNEL32.dll, WINMM.dll) and the decoder and audio modules
// of our own (OPENMPT.dll, SIDPLAY.dll, VELQAUD.dll). Every function uses the Windows x64
// calling convention. Handles, heap blocks, critical sections, wave devices and decoders are
// our own objects, checked on every use; whatever a library leaves behind is released when
// this object goes.
//
// The functions have no context argument: an object serves the thread that made it, every
// thread its libraries start and the wave device's notices, so several objects serve their
// own engines at once, each on its own thread. Make, use and destroy it on one thread, and
// unmap every library mapped over it before it goes: it waits for their threads.
#pragma once

#include <memory>
#include <string>

#include "music/library_loader.h"

namespace brontavel {

class AudioStream;
struct SystemState;
class ServingOnThisThread;

class BuiltInSystemLibraries : public SystemLibraries {
 public:
  explicit BuiltInSystemLibraries(AudioStream& audio);
  ~BuiltInSystemLibraries() override;
  BuiltInSystemLibraries(const BuiltInSystemLibraries&) = delete;
  BuiltInSystemLibraries& operator=(const BuiltInSystemLibraries&) = delete;

  void* loadModule(const std::string& name) override;
  void* findFunction(void* module, const std::string& name, uint16_t ordinal) override;
  void releaseModule(void* module) override;

  // What the libraries still hold: heap blocks, handles, critical sections, wave devices and
  // decoders. 0 after a well-behaved library has stopped.
  size_t liveObjectCount() const;

 private:
  std::unique_ptr<SystemState> state_;
  std::unique_ptr<ServingOnThisThread> serving_;
};

}  // namespace brontavel
