/*
 * Runs page threads as fibers that take turns by explicit swaps, with at most one of them running
 * at a time. RunPageThreads swaps in the threads that can go on; WaitInPageThread, or the end of a
 * thread's body, swaps back to the engine. One shared Threads instance keeps them all, and its
 * running pointer tells whose turn it is.
 */
#include "platform/web/page_threads.h"

#include <emscripten/fiber.h>

#include <memory>
#include <vector>

namespace brontavel {

struct PageThread {
  emscripten_fiber_t fiber;
  std::function<void()> body;
  std::function<bool()> ready;  // what it waits for; empty while it can run
  std::vector<char> stack;
  std::vector<char> unwindStack;
  bool finished = false;
  bool released = false;
};

namespace {

constexpr size_t kStackSize = 256 * 1024;
constexpr size_t kUnwindStackSize = 64 * 1024;

struct Threads {
  emscripten_fiber_t engine;
  std::vector<char> engineUnwindStack = std::vector<char>(kUnwindStackSize);
  bool engineKnown = false;
  // Held by pointer so that a thread keeps its address when the vector grows: its fiber and its
  // callers hold raw pointers.
  std::vector<std::unique_ptr<PageThread>> all;
  PageThread* running = nullptr;
};

Threads& threads() {
  static Threads instance;
  return instance;
}

void SwitchTo(PageThread* thread) {
  Threads& t = threads();
  if (!t.engineKnown) {
    emscripten_fiber_init_from_current_context(&t.engine, t.engineUnwindStack.data(),
                                               t.engineUnwindStack.size());
    t.engineKnown = true;
  }
  t.running = thread;
  // Returns only when the thread waits or ends, so running stays set for its whole turn.
  emscripten_fiber_swap(&t.engine, &thread->fiber);
  t.running = nullptr;
}

void Forget() {
  auto& all = threads().all;
  std::erase_if(all, [](const std::unique_ptr<PageThread>& thread) {
    return thread->finished && thread->released;
  });
}

void ThreadEntry(void* argument) {
  PageThread* thread = static_cast<PageThread*>(argument);
  thread->body();
  thread->finished = true;
  // A finished fiber is never resumed.
  emscripten_fiber_swap(&thread->fiber, &threads().engine);
}

}  // namespace

PageThread* StartPageThread(std::function<void()> body) {
  auto thread = std::make_unique<PageThread>();
  thread->body = std::move(body);
  thread->stack.resize(kStackSize);
  thread->unwindStack.resize(kUnwindStackSize);
  emscripten_fiber_init(&thread->fiber, ThreadEntry, thread.get(), thread->stack.data(),
                        thread->stack.size(), thread->unwindStack.data(),
                        thread->unwindStack.size());
  PageThread* started = thread.get();
  threads().all.push_back(std::move(thread));
  // SwitchTo saves the current context as the engine's, so it must not be called from a page
  // thread.
  if (InPageThread()) return started;  // it runs when the engine next lets the threads run
  SwitchTo(started);
  return started;
}

bool PageThreadFinished(const PageThread* thread) { return thread->finished; }

void ReleasePageThread(PageThread* thread) {
  thread->released = true;
  // A page thread may be running inside RunPageThreads' walk by index, which an erase would upset.
  if (!InPageThread()) Forget();
}

bool InPageThread() { return threads().running != nullptr; }

void WaitInPageThread(const std::function<bool()>& ready) {
  PageThread* thread = threads().running;
  if (ready()) return;
  thread->ready = ready;
  emscripten_fiber_swap(&thread->fiber, &threads().engine);
}

bool RunPageThreads() {
  if (InPageThread()) return false;
  bool ranAny = false;
  // One thread's work can make another ready: if the first waits for the second, pass one runs the
  // second, pass two the first.
  for (bool ran = true; ran;) {
    ran = false;
    // The size is read afresh because a running thread may start others.
    for (size_t i = 0; i < threads().all.size(); ++i) {
      PageThread* thread = threads().all[i].get();
      if (thread->finished || (thread->ready && !thread->ready())) continue;
      thread->ready = nullptr;
      SwitchTo(thread);
      ran = ranAny = true;
    }
  }
  Forget();
  return ranAny;
}

}  // namespace brontavel
