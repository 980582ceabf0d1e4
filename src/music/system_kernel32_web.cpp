// KERNEL32.dll of the web page: the heap, events, threads, critical sections, sleep and tick
// count. The page has one thread of the system, so a library's thread is a page thread
// (platform/web/page_threads.h): it runs until it waits, and a wait of the engine's own lets
// the threads run until what it waits for holds or no thread can go on.
#include <emscripten.h>

#include <cstdlib>

#include "music/system_state.h"
#include "platform/web/page_threads.h"

namespace brontavel {
namespace {

using Bool = int32_t;
using ThreadStart = uint32_t(WINDOWS_CALL*)(void* parameter);

constexpr uint32_t kZeroMemory = 0x00000008;
// CreateThread refuses this flag, as the table has no function to resume a thread.
constexpr uint32_t kCreateSuspended = 0x00000004;
// Same value as kWaitFailed, but this one is a timeout passed in and the other a result handed
// back.
constexpr uint32_t kWaitForever = 0xFFFFFFFF;
constexpr uint32_t kWaitSignaled = 0x00000000;
constexpr uint32_t kWaitTimedOut = 0x00000102;
constexpr uint32_t kWaitFailed = 0xFFFFFFFF;

// Ties a page thread to its handle's lifetime: the thread is released when the last reference
// goes. A wait holds a reference of its own, so closing the handle during the wait does not
// release the thread under it.
struct PageThreadObject : KernelObject {
  PageThread* thread = nullptr;
  ~PageThreadObject() override { ReleasePageThread(thread); }
};

template <typename Object>
std::shared_ptr<Object> FindHandle(SystemState& state, void* handle) {
  // Needs no lock, as the page has a single system thread. An unknown handle and one of another
  // kind both give nullptr, which lets WaitForSingleObject try one kind after the other.
  auto found = state.handles.find(handle);
  if (found == state.handles.end()) return nullptr;
  return std::dynamic_pointer_cast<Object>(found->second);
}

void* AddHandle(SystemState& state, std::shared_ptr<KernelObject> object) {
  // Read before the move below, which leaves object empty.
  void* handle = object.get();
  state.handles.emplace(handle, std::move(object));
  return handle;
}

// Waits until ready() holds or the milliseconds have passed.
uint32_t WaitUntil(uint32_t milliseconds, const std::function<bool()>& ready) {
  // With 0 milliseconds the deadline has passed at the first check, so the call only polls. For
  // kWaitForever the deadline is worked out but not looked at.
  const double deadline = emscripten_get_now() + milliseconds;
  auto done = [&] {
    return ready() || (milliseconds != kWaitForever && emscripten_get_now() >= deadline);
  };
  // A page thread hands its condition over and lets others run; the engine has to run the threads
  // itself. Its loop also ends when RunPageThreads returns false, so a timed wait of the engine
  // can give kWaitTimedOut before its time is up.
  if (InPageThread()) {
    WaitInPageThread(done);
  } else {
    while (!done() && RunPageThreads()) {
    }
  }
  // Asked once more so that a condition met just as time ran out counts as signaled. ready() is
  // called many times and must change nothing; clearing an event is left to the caller.
  if (ready()) return kWaitSignaled;
  // The engine waiting for ever on what no thread can bring about would never wake.
  return milliseconds == kWaitForever && !InPageThread() ? kWaitFailed : kWaitTimedOut;
}

WINDOWS_CALL void* GetProcessHeap() { return ServingSystemState(); }

WINDOWS_CALL void* HeapAlloc(void* heap, uint32_t flags, size_t bytes) {
  SystemState* state = ServingSystemState();
  if (!state || heap != state) return nullptr;
  // Zero bytes become one, so that nullptr can only mean failure.
  size_t size = bytes == 0 ? 1 : bytes;
  void* block = (flags & kZeroMemory) ? std::calloc(1, size) : std::malloc(size);
  if (!block) return nullptr;
  state->heapBlocks.emplace(block, bytes);
  return block;
}

WINDOWS_CALL Bool HeapFree(void* heap, uint32_t, void* block) {
  SystemState* state = ServingSystemState();
  if (!state || heap != state) return 0;
  if (!block) return 1;
  // Only a block recorded by HeapAlloc is freed; a second free of it finds no entry and gives 0.
  if (state->heapBlocks.erase(block) == 0) return 0;
  std::free(block);
  return 1;
}

WINDOWS_CALL void* CreateEventA(void*, Bool manualReset, Bool initialState, const char* name) {
  SystemState* state = ServingSystemState();
  if (!state || (name && *name)) return nullptr;
  auto event = std::make_shared<EventObject>();
  event->manualReset = manualReset != 0;
  event->signaled = initialState != 0;
  return AddHandle(*state, std::move(event));
}

WINDOWS_CALL Bool SetEvent(void* handle) {
  SystemState* state = ServingSystemState();
  auto event = state ? FindHandle<EventObject>(*state, handle) : nullptr;
  if (!event) return 0;
  // Setting the flag is enough: waiters here test it through ready() and do not sleep on the
  // event's condition variable.
  event->signaled = true;
  return 1;
}

WINDOWS_CALL Bool ResetEvent(void* handle) {
  SystemState* state = ServingSystemState();
  auto event = state ? FindHandle<EventObject>(*state, handle) : nullptr;
  if (!event) return 0;
  event->signaled = false;
  return 1;
}

WINDOWS_CALL void* CreateThread(void*, size_t, ThreadStart start, void* parameter, uint32_t flags,
                                uint32_t* threadId) {
  SystemState* state = ServingSystemState();
  if (!state || !start || (flags & kCreateSuspended)) return nullptr;
  auto object = std::make_shared<PageThreadObject>();
  // The handle is registered and the id stored before the thread starts, so both are in place
  // whenever it first runs.
  void* handle = AddHandle(*state, object);
  // The id is the handle's address without its low four bits: 0x51230 gives 0x5123. No function in
  // the table takes an id back.
  if (threadId) *threadId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle) >> 4);
  // The value start returns is dropped, as no function in the table asks for an exit code.
  object->thread = StartPageThread([start, parameter] { start(parameter); });
  return handle;
}

WINDOWS_CALL uint32_t WaitForSingleObject(void* handle, uint32_t milliseconds) {
  SystemState* state = ServingSystemState();
  if (!state) return kWaitFailed;
  if (auto event = FindHandle<EventObject>(*state, handle)) {
    // The lambda holds its own reference, so the event outlives a CloseHandle made by another page
    // thread during the wait.
    const uint32_t result = WaitUntil(milliseconds, [event] { return event->signaled; });
    // An auto-reset event lets one wait through for each signal. Nothing switches threads between
    // the last ready() and this line, so two waiters cannot both take it.
    if (result == kWaitSignaled && !event->manualReset) event->signaled = false;
    return result;
  }
  if (auto thread = FindHandle<PageThreadObject>(*state, handle)) {
    // A finished thread stays finished: waiting uses nothing up, and later waits succeed too.
    return WaitUntil(milliseconds, [thread] { return PageThreadFinished(thread->thread); });
  }
  return kWaitFailed;
}

WINDOWS_CALL Bool CloseHandle(void* handle) {
  SystemState* state = ServingSystemState();
  if (!state) return 0;
  // erase returns 1 or 0, so closing an unknown or already closed handle reports failure.
  return state->handles.erase(handle) == 1;
}

// One thread of the system runs at a time: a critical section has nothing to keep out.
WINDOWS_CALL void InitializeCriticalSection(void*) {}
// These stay in the table so that the libraries' imports resolve. No section is recorded, so
// liveObjectCount counts none on the web page.
WINDOWS_CALL void EnterCriticalSection(void*) {}
WINDOWS_CALL void LeaveCriticalSection(void*) {}
WINDOWS_CALL void DeleteCriticalSection(void*) {}

WINDOWS_CALL void Sleep(uint32_t milliseconds) {
  // The condition never holds, so only the deadline ends the wait. For the engine, Sleep(0)
  // returns without running a page thread.
  WaitUntil(milliseconds, [] { return false; });
}

WINDOWS_CALL uint32_t GetTickCount() { return static_cast<uint32_t>(emscripten_get_now()); }

// Keep this order in step with the other KERNEL32 table: an entry's place, counted from 1, is its
// ordinal.
const SystemFunction kFunctions[] = {
    {"GetProcessHeap", FunctionAddress(GetProcessHeap)},
    {"HeapAlloc", FunctionAddress(HeapAlloc)},
    {"HeapFree", FunctionAddress(HeapFree)},
    {"CreateEventA", FunctionAddress(CreateEventA)},
    {"SetEvent", FunctionAddress(SetEvent)},
    {"ResetEvent", FunctionAddress(ResetEvent)},
    {"CreateThread", FunctionAddress(CreateThread)},
    {"WaitForSingleObject", FunctionAddress(WaitForSingleObject)},
    {"CloseHandle", FunctionAddress(CloseHandle)},
    {"InitializeCriticalSection", FunctionAddress(InitializeCriticalSection)},
    {"EnterCriticalSection", FunctionAddress(EnterCriticalSection)},
    {"LeaveCriticalSection", FunctionAddress(LeaveCriticalSection)},
    {"DeleteCriticalSection", FunctionAddress(DeleteCriticalSection)},
    {"Sleep", FunctionAddress(Sleep)},
    {"GetTickCount", FunctionAddress(GetTickCount)},
};

}  // namespace

const SystemModule kKernel32Module = {"KERNEL32.dll", kFunctions, std::size(kFunctions)};

}  // namespace brontavel
