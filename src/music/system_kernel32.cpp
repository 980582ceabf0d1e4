// KERNEL32.dll: the heap, events, critical sections and tick count; its threads, waits and
// sleep are the system's (system_threads.cpp, system_threads_web.cpp).
#include <chrono>
#include <cstdlib>

#include "music/system_state.h"

namespace brontavel {
namespace {

using Bool = int32_t;

// The one HeapAlloc flag bit that is acted on; other bits are ignored.
constexpr uint32_t kZeroMemory = 0x00000008;

// Gives nullptr for a section never initialised or already deleted, and entering or leaving it
// then does nothing. The state's mutex is released before the caller locks the section: held
// through that wait, it would keep the owner from looking the section up in order to leave it.
std::recursive_mutex* FindCriticalSection(void* section) {
  SystemState* state = ServingSystemState();
  if (!state) return nullptr;
  std::lock_guard<std::mutex> lock(state->mutex);
  auto found = state->criticalSections.find(section);
  return found == state->criticalSections.end() ? nullptr : found->second.get();
}

// The heap's handle is the state's own address, so HeapAlloc and HeapFree can refuse a foreign
// heap with one comparison.
WINDOWS_CALL void* GetProcessHeap() { return ServingSystemState(); }

WINDOWS_CALL void* HeapAlloc(void* heap, uint32_t flags, size_t bytes) {
  SystemState* state = ServingSystemState();
  if (!state || heap != state) return nullptr;
  // A request for 0 bytes still gets a block of its own, so nullptr is left to mean failure; the
  // size recorded stays 0.
  size_t size = bytes == 0 ? 1 : bytes;
  void* block = (flags & kZeroMemory) ? std::calloc(1, size) : std::malloc(size);
  if (!block) return nullptr;
  std::lock_guard<std::mutex> lock(state->mutex);
  state->heapBlocks.emplace(block, bytes);
  return block;
}

WINDOWS_CALL Bool HeapFree(void* heap, uint32_t, void* block) {
  SystemState* state = ServingSystemState();
  if (!state || heap != state) return 0;
  if (!block) return 1;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    // The entry goes before the memory does. Freed first, the address could be handed to another
    // thread's HeapAlloc, whose emplace would keep the old entry, and this erase would then drop
    // the record of a live block. A block freed twice or not from this heap has no entry and gives
    // 0.
    if (state->heapBlocks.erase(block) == 0) return 0;
  }
  std::free(block);
  return 1;
}

// Named events would be shared between processes; nothing here needs them.
WINDOWS_CALL void* CreateEventA(void*, Bool manualReset, Bool initialState, const char* name) {
  SystemState* state = ServingSystemState();
  if (!state || (name && *name)) return nullptr;
  auto event = std::make_shared<EventObject>();
  event->manualReset = manualReset != 0;
  event->signaled = initialState != 0;
  return AddKernelHandle(*state, std::move(event));
}

WINDOWS_CALL Bool SetEvent(void* handle) {
  SystemState* state = ServingSystemState();
  auto event = state ? FindKernelHandle<EventObject>(*state, handle) : nullptr;
  if (!event) return 0;
  std::lock_guard<std::mutex> lock(event->mutex);
  event->signaled = true;
  // A manual-reset event stays signaled, so every waiter may go on. Otherwise the first waiter
  // through clears the flag, and waking more would be wasted.
  if (event->manualReset) {
    event->changed.notify_all();
  } else {
    event->changed.notify_one();
  }
  return 1;
}

WINDOWS_CALL Bool ResetEvent(void* handle) {
  SystemState* state = ServingSystemState();
  auto event = state ? FindKernelHandle<EventObject>(*state, handle) : nullptr;
  if (!event) return 0;
  std::lock_guard<std::mutex> lock(event->mutex);
  event->signaled = false;
  return 1;
}
WINDOWS_CALL void InitializeCriticalSection(void* section) {
  SystemState* state = ServingSystemState();
  if (!state || !section) return;
  std::lock_guard<std::mutex> lock(state->mutex);
  // The section's address is only a key; its memory is left untouched. Initialising it again
  // replaces the mutex, so no thread may hold it then.
  state->criticalSections[section] = std::make_unique<std::recursive_mutex>();
}

WINDOWS_CALL void EnterCriticalSection(void* section) {
  if (std::recursive_mutex* mutex = FindCriticalSection(section)) mutex->lock();
}

WINDOWS_CALL void LeaveCriticalSection(void* section) {
  if (std::recursive_mutex* mutex = FindCriticalSection(section)) mutex->unlock();
}

WINDOWS_CALL void DeleteCriticalSection(void* section) {
  SystemState* state = ServingSystemState();
  if (!state) return;
  std::lock_guard<std::mutex> lock(state->mutex);
  // Destroys the mutex, so no thread may be inside the section or waiting for it.
  state->criticalSections.erase(section);
}
WINDOWS_CALL uint32_t GetTickCount() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days; differences in
  // unsigned arithmetic stay right across the wrap.
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// The order counts: findFunction takes an entry's place, counted from 1, as its ordinal, so
// HeapAlloc is 2. Add new functions at the end.
const SystemFunction kFunctions[] = {
    {"GetProcessHeap", FunctionAddress(GetProcessHeap)},
    {"HeapAlloc", FunctionAddress(HeapAlloc)},
    {"HeapFree", FunctionAddress(HeapFree)},
    {"CreateEventA", FunctionAddress(CreateEventA)},
    {"SetEvent", FunctionAddress(SetEvent)},
    {"ResetEvent", FunctionAddress(ResetEvent)},
    {"CreateThread", FunctionAddress(KernelCreateThread)},
    {"WaitForSingleObject", FunctionAddress(KernelWaitForSingleObject)},
    {"CloseHandle", FunctionAddress(KernelCloseHandle)},
    {"InitializeCriticalSection", FunctionAddress(InitializeCriticalSection)},
    {"EnterCriticalSection", FunctionAddress(EnterCriticalSection)},
    {"LeaveCriticalSection", FunctionAddress(LeaveCriticalSection)},
    {"DeleteCriticalSection", FunctionAddress(DeleteCriticalSection)},
    {"Sleep", FunctionAddress(KernelSleep)},
    {"GetTickCount", FunctionAddress(GetTickCount)},
};

}  // namespace

// The web page's file defines the same symbol, so a build links just one of the two.
const SystemModule kKernel32Module = {"KERNEL32.dll", kFunctions, std::size(kFunctions)};

}  // namespace brontavel
