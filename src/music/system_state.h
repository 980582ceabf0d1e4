// What the built-in system libraries share: the module tables and the state behind the
// handles they give out. Only the system_*.cpp files include this.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "music/decoder_music.h"

#define WINDOWS_CALL __attribute__((ms_abi))

namespace brontavel {

class AudioStream;

struct SystemFunction {
  const char* name;
  void* address;
};

struct SystemModule {
  const char* name;
  const SystemFunction* functions;
  size_t functionCount;
};

extern const SystemModule kKernel32Module;
extern const SystemModule kWinmmModule;
extern const SystemModule kModuleDecoderModule;
extern const SystemModule kSidDecoderModule;
extern const SystemModule kLatestSamplesModule;

struct KernelObject {
  virtual ~KernelObject() = default;
};

struct EventObject : KernelObject {
  std::mutex mutex;
  std::condition_variable changed;
  bool signaled = false;
  bool manualReset = false;
};

// Shared with the running thread, which outlives its handle when the handle is closed first.
struct ThreadCompletion {
  std::mutex mutex;
  std::condition_variable changed;
  bool finished = false;
};

struct ThreadObject : KernelObject {
  std::thread thread;
  std::shared_ptr<ThreadCompletion> completion;
};

// What the wave device calls when a buffer is done, chosen at waveOutOpen.
struct WaveDevice {
  std::shared_ptr<EventObject> doneEvent;
  void* doneFunction = nullptr;
  uintptr_t instance = 0;
  std::mutex mutex;
  size_t buffersQueued = 0;
};

struct DecoderEntry {
  std::mutex mutex;  // one render at a time
  std::unique_ptr<MusicDecoder> decoder;
};

struct SystemState {
  explicit SystemState(AudioStream& stream) : audio(stream) {}
  AudioStream& audio;
  std::mutex mutex;
  std::unordered_map<void*, size_t> heapBlocks;
  std::unordered_map<void*, std::shared_ptr<KernelObject>> handles;
  std::vector<std::thread> closedThreads;  // closed while still running, joined at the end
  std::unordered_map<void*, std::unique_ptr<std::recursive_mutex>> criticalSections;
  std::unordered_map<void*, std::shared_ptr<WaveDevice>> waveDevices;
  std::unordered_map<void*, std::shared_ptr<DecoderEntry>> decoders;
};

// The state serving the libraries' functions on this thread, or nullptr. The functions take
// no context, so each thread carries its own: the thread that made the system libraries, the
// threads their libraries start and the audio thread while it reports a finished buffer.
SystemState* ServingSystemState();

// Makes state serve this thread while it lives, then the one before.
class ServingOnThisThread {
 public:
  explicit ServingOnThisThread(SystemState* state);
  ~ServingOnThisThread();
  ServingOnThisThread(const ServingOnThisThread&) = delete;
  ServingOnThisThread& operator=(const ServingOnThisThread&) = delete;

 private:
  SystemState* previous_;
};

// The object behind a handle of the libraries, when it is an Object.
template <typename Object>
std::shared_ptr<Object> FindKernelHandle(SystemState& state, void* handle) {
  std::lock_guard<std::mutex> lock(state.mutex);
  auto found = state.handles.find(handle);
  if (found == state.handles.end()) return nullptr;
  return std::dynamic_pointer_cast<Object>(found->second);
}

// Hands out a handle for the object; the handle is its address.
inline void* AddKernelHandle(SystemState& state, std::shared_ptr<KernelObject> object) {
  void* handle = object.get();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.handles.emplace(handle, std::move(object));
  return handle;
}

// KERNEL32.dll's threads, waits and sleep, which are the system's own: a thread of the system
// (system_threads.cpp) or of the web page (system_threads_web.cpp).
using KernelThreadStart = uint32_t(WINDOWS_CALL*)(void* parameter);
constexpr uint32_t kCreateSuspended = 0x00000004;
constexpr uint32_t kWaitForever = 0xFFFFFFFF;
constexpr uint32_t kWaitSignaled = 0x00000000;
constexpr uint32_t kWaitTimedOut = 0x00000102;
constexpr uint32_t kWaitFailed = 0xFFFFFFFF;
WINDOWS_CALL void* KernelCreateThread(void* attributes, size_t stackSize, KernelThreadStart start,
                                      void* parameter, uint32_t flags, uint32_t* threadId);
WINDOWS_CALL uint32_t KernelWaitForSingleObject(void* handle, uint32_t milliseconds);
WINDOWS_CALL int32_t KernelCloseHandle(void* handle);
WINDOWS_CALL void KernelSleep(uint32_t milliseconds);

// For the tables: the address of a function as the loader hands it out.
template <typename Function>
void* FunctionAddress(Function* function) {
  return reinterpret_cast<void*>(function);
}

}  // namespace brontavel
