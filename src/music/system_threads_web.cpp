// KERNEL32.dll's threads, waits and sleep in the web page, which has one thread of the
// system: a library's thread is a page thread (platform/web/page_threads.h) that runs until
// it waits, and a wait of the engine's own lets the threads run until what it waits for holds
// or no thread can go on.
#include <emscripten.h>

#include "music/system_state.h"
#include "platform/web/page_threads.h"

namespace brontavel {
namespace {

struct PageThreadObject : KernelObject {
  PageThread* thread = nullptr;
  ~PageThreadObject() override { ReleasePageThread(thread); }
};

// Waits until ready() holds or the milliseconds have passed.
uint32_t WaitUntil(uint32_t milliseconds, const std::function<bool()>& ready) {
  const double deadline = emscripten_get_now() + milliseconds;
  auto done = [&] {
    return ready() || (milliseconds != kWaitForever && emscripten_get_now() >= deadline);
  };
  if (InPageThread()) {
    WaitInPageThread(done);
  } else {
    while (!done() && RunPageThreads()) {
    }
  }
  if (ready()) return kWaitSignaled;
  // The engine waiting for ever on what no thread can bring about would never wake.
  return milliseconds == kWaitForever && !InPageThread() ? kWaitFailed : kWaitTimedOut;
}

}  // namespace

WINDOWS_CALL void* KernelCreateThread(void*, size_t, KernelThreadStart start, void* parameter,
                                      uint32_t flags, uint32_t* threadId) {
  SystemState* state = ServingSystemState();
  // Nothing could resume a suspended thread.
  if (!state || !start || (flags & kCreateSuspended)) return nullptr;
  auto object = std::make_shared<PageThreadObject>();
  void* handle = AddKernelHandle(*state, object);
  if (threadId) *threadId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle) >> 4);
  object->thread = StartPageThread([start, parameter] { start(parameter); });
  return handle;
}

WINDOWS_CALL uint32_t KernelWaitForSingleObject(void* handle, uint32_t milliseconds) {
  SystemState* state = ServingSystemState();
  if (!state) return kWaitFailed;
  if (auto event = FindKernelHandle<EventObject>(*state, handle)) {
    const uint32_t result = WaitUntil(milliseconds, [event] { return event->signaled; });
    if (result == kWaitSignaled && !event->manualReset) event->signaled = false;
    return result;
  }
  if (auto thread = FindKernelHandle<PageThreadObject>(*state, handle)) {
    return WaitUntil(milliseconds, [thread] { return PageThreadFinished(thread->thread); });
  }
  return kWaitFailed;
}

// A page thread whose handle closes runs on to its end.
WINDOWS_CALL int32_t KernelCloseHandle(void* handle) {
  SystemState* state = ServingSystemState();
  return state && state->handles.erase(handle) == 1;
}

WINDOWS_CALL void KernelSleep(uint32_t milliseconds) {
  WaitUntil(milliseconds, [] { return false; });
}

}  // namespace brontavel
