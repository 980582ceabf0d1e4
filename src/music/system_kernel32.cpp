// KERNEL32.dll: the heap, events, threads, critical sections, sleep and tick count.
#include <chrono>
#include <cstdlib>

#include "music/system_state.h"

namespace brontavel {
namespace {

using Bool = int32_t;
using ThreadStart = uint32_t(WINDOWS_CALL*)(void* parameter);

constexpr uint32_t kZeroMemory = 0x00000008;
constexpr uint32_t kCreateSuspended = 0x00000004;
constexpr uint32_t kWaitForever = 0xFFFFFFFF;
constexpr uint32_t kWaitSignaled = 0x00000000;
constexpr uint32_t kWaitTimedOut = 0x00000102;
constexpr uint32_t kWaitFailed = 0xFFFFFFFF;

template <typename Object>
std::shared_ptr<Object> FindHandle(SystemState& state, void* handle) {
  std::lock_guard<std::mutex> lock(state.mutex);
  auto found = state.handles.find(handle);
  if (found == state.handles.end()) return nullptr;
  return std::dynamic_pointer_cast<Object>(found->second);
}

void* AddHandle(SystemState& state, std::shared_ptr<KernelObject> object) {
  void* handle = object.get();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.handles.emplace(handle, std::move(object));
  return handle;
}

// Waits on condition until ready() holds or the milliseconds have passed.
template <typename Ready>
uint32_t WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                   uint32_t milliseconds, Ready ready) {
  if (milliseconds == kWaitForever) {
    condition.wait(lock, ready);
    return kWaitSignaled;
  }
  bool done = condition.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
  return done ? kWaitSignaled : kWaitTimedOut;
}

std::recursive_mutex* FindCriticalSection(void* section) {
  SystemState* state = ServingSystemState();
  if (!state) return nullptr;
  std::lock_guard<std::mutex> lock(state->mutex);
  auto found = state->criticalSections.find(section);
  return found == state->criticalSections.end() ? nullptr : found->second.get();
}

WINDOWS_CALL void* GetProcessHeap() { return ServingSystemState(); }

WINDOWS_CALL void* HeapAlloc(void* heap, uint32_t flags, size_t bytes) {
  SystemState* state = ServingSystemState();
  if (!state || heap != state) return nullptr;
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
  return AddHandle(*state, std::move(event));
}

WINDOWS_CALL Bool SetEvent(void* handle) {
  SystemState* state = ServingSystemState();
  auto event = state ? FindHandle<EventObject>(*state, handle) : nullptr;
  if (!event) return 0;
  std::lock_guard<std::mutex> lock(event->mutex);
  event->signaled = true;
  if (event->manualReset) {
    event->changed.notify_all();
  } else {
    event->changed.notify_one();
  }
  return 1;
}

WINDOWS_CALL Bool ResetEvent(void* handle) {
  SystemState* state = ServingSystemState();
  auto event = state ? FindHandle<EventObject>(*state, handle) : nullptr;
  if (!event) return 0;
  std::lock_guard<std::mutex> lock(event->mutex);
  event->signaled = false;
  return 1;
}

WINDOWS_CALL void* CreateThread(void*, size_t, ThreadStart start, void* parameter, uint32_t flags,
                                uint32_t* threadId) {
  SystemState* state = ServingSystemState();
  // Nothing could resume a suspended thread.
  if (!state || !start || (flags & kCreateSuspended)) return nullptr;
  auto object = std::make_shared<ThreadObject>();
  auto completion = std::make_shared<ThreadCompletion>();
  object->completion = completion;
  try {
    object->thread = std::thread([start, parameter, completion, state] {
      ServingOnThisThread serving(state);
      start(parameter);
      std::lock_guard<std::mutex> lock(completion->mutex);
      completion->finished = true;
      completion->changed.notify_all();
    });
  } catch (const std::system_error&) {
    return nullptr;
  }
  void* handle = AddHandle(*state, object);
  if (threadId) *threadId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle) >> 4);
  return handle;
}

WINDOWS_CALL uint32_t WaitForSingleObject(void* handle, uint32_t milliseconds) {
  SystemState* state = ServingSystemState();
  if (!state) return kWaitFailed;
  if (auto event = FindHandle<EventObject>(*state, handle)) {
    std::unique_lock<std::mutex> lock(event->mutex);
    uint32_t result = WaitUntil(lock, event->changed, milliseconds, [&] { return event->signaled; });
    if (result == kWaitSignaled && !event->manualReset) event->signaled = false;
    return result;
  }
  if (auto thread = FindHandle<ThreadObject>(*state, handle)) {
    ThreadCompletion& completion = *thread->completion;
    std::unique_lock<std::mutex> lock(completion.mutex);
    return WaitUntil(lock, completion.changed, milliseconds, [&] { return completion.finished; });
  }
  return kWaitFailed;
}

WINDOWS_CALL Bool CloseHandle(void* handle) {
  SystemState* state = ServingSystemState();
  if (!state) return 0;
  std::shared_ptr<KernelObject> object;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    auto found = state->handles.find(handle);
    if (found == state->handles.end()) return 0;
    object = std::move(found->second);
    state->handles.erase(found);
  }
  auto* thread = dynamic_cast<ThreadObject*>(object.get());
  if (!thread || !thread->thread.joinable()) return 1;
  if (thread->thread.get_id() == std::this_thread::get_id()) {
    thread->thread.detach();  // a thread closing its own handle runs on to its end
    return 1;
  }
  bool finished;
  {
    std::lock_guard<std::mutex> lock(thread->completion->mutex);
    finished = thread->completion->finished;
  }
  if (finished) {
    thread->thread.join();
  } else {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->closedThreads.push_back(std::move(thread->thread));
  }
  return 1;
}

WINDOWS_CALL void InitializeCriticalSection(void* section) {
  SystemState* state = ServingSystemState();
  if (!state || !section) return;
  std::lock_guard<std::mutex> lock(state->mutex);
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
  state->criticalSections.erase(section);
}

WINDOWS_CALL void Sleep(uint32_t milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

WINDOWS_CALL uint32_t GetTickCount() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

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
