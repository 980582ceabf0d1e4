// KERNEL32.dll's threads, waits and sleep on a system with threads of its own: a library's
// thread is a thread of the system.
#include <chrono>
#include <thread>

#include "music/system_state.h"

namespace brontavel {
namespace {

// Waits on condition until ready() holds or the milliseconds have passed.
template <typename Ready>
uint32_t WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                   uint32_t milliseconds, Ready ready) {
  // Has its own branch because 0xFFFFFFFF taken as milliseconds would run out after about 49.7
  // days.
  if (milliseconds == kWaitForever) {
    condition.wait(lock, ready);
    return kWaitSignaled;
  }
  // ready() is tested before any sleep, so 0 milliseconds is a poll, and again at the timeout, so
  // a condition met at the last moment still counts. The lock must be on the mutex that guards
  // what ready() reads.
  bool done = condition.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
  return done ? kWaitSignaled : kWaitTimedOut;
}

}  // namespace

WINDOWS_CALL void* KernelCreateThread(void*, size_t, KernelThreadStart start, void* parameter,
                                      uint32_t flags, uint32_t* threadId) {
  SystemState* state = ServingSystemState();
  // Nothing could resume a suspended thread.
  if (!state || !start || (flags & kCreateSuspended)) return nullptr;
  auto object = std::make_shared<ThreadObject>();
  auto completion = std::make_shared<ThreadCompletion>();
  object->completion = completion;
  try {
    object->thread = std::thread([start, parameter, completion, state] {
      // A new thread has no serving state; without this line the library's calls on it would fail.
      ServingOnThisThread serving(state);
      start(parameter);
      // Set under the mutex so that a waiter cannot miss the notice between testing finished and
      // going to sleep.
      std::lock_guard<std::mutex> lock(completion->mutex);
      completion->finished = true;
      completion->changed.notify_all();
    });
  } catch (const std::system_error&) {
    // The library's code expects nullptr from a failed start, not a C++ exception. No handle has
    // been registered yet, so nothing is left behind.
    return nullptr;
  }
  void* handle = AddKernelHandle(*state, object);
  // Drops the address's low four bits and keeps 32 of the rest: 0x7F12345670 gives 0xF1234567.
  if (threadId) *threadId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle) >> 4);
  return handle;
}

WINDOWS_CALL uint32_t KernelWaitForSingleObject(void* handle, uint32_t milliseconds) {
  SystemState* state = ServingSystemState();
  if (!state) return kWaitFailed;
  if (auto event = FindKernelHandle<EventObject>(*state, handle)) {
    std::unique_lock<std::mutex> lock(event->mutex);
    uint32_t result = WaitUntil(lock, event->changed, milliseconds, [&] { return event->signaled; });
    // Still under the lock held when the flag was seen, so one signal of an auto-reset event lets
    // just one waiter through.
    if (result == kWaitSignaled && !event->manualReset) event->signaled = false;
    return result;
  }
  if (auto thread = FindKernelHandle<ThreadObject>(*state, handle)) {
    ThreadCompletion& completion = *thread->completion;
    std::unique_lock<std::mutex> lock(completion.mutex);
    return WaitUntil(lock, completion.changed, milliseconds, [&] { return completion.finished; });
  }
  return kWaitFailed;
}

WINDOWS_CALL int32_t KernelCloseHandle(void* handle) {
  SystemState* state = ServingSystemState();
  if (!state) return 0;
  std::shared_ptr<KernelObject> object;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    auto found = state->handles.find(handle);
    if (found == state->handles.end()) return 0;
    // Taken out under the lock, so of two threads closing the same handle one gets the object and
    // the other 0. The lock ends here because the code below may take the same mutex again, and it
    // is not recursive.
    object = std::move(found->second);
    state->handles.erase(found);
  }
  auto* thread = dynamic_cast<ThreadObject*>(object.get());
  // An event needs no more work: it goes with its last reference, which may be a waiter's.
  if (!thread || !thread->thread.joinable()) return 1;
  // A thread cannot join itself; std::thread reports that as an error.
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
    // finished is set at the very end of the thread's work, so this join is short.
    thread->thread.join();
  } else {
    std::lock_guard<std::mutex> lock(state->mutex);
    // Closing must not wait for a running thread, yet destroying a joinable std::thread ends the
    // program. The thread is kept here until ~BuiltInSystemLibraries joins it.
    state->closedThreads.push_back(std::move(thread->thread));
  }
  return 1;
}

WINDOWS_CALL void KernelSleep(uint32_t milliseconds) {
  // Sleep(0) gives up the rest of the time slice, which a sleep of zero length need not do.
  if (milliseconds == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

}  // namespace brontavel
