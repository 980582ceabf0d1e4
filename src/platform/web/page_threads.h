// Threads in the web page, which has one thread of the system: a page thread is a fiber that
// runs until it waits, and then hands the turn back to the engine. The engine lets the
// threads run at every frame (the web backend does) and while it waits for one of them.
#pragma once

#include <functional>

namespace brontavel {

struct PageThread;

// Starts a thread and runs it until it first waits or ends; nullptr when no stack is left.
PageThread* StartPageThread(std::function<void()> body);
bool PageThreadFinished(const PageThread* thread);
// Forgets a finished thread; one still running is forgotten when it ends.
void ReleasePageThread(PageThread* thread);

// True in a page thread, false in the engine's own.
bool InPageThread();
// In a page thread: waits until ready() holds (checked whenever the threads run).
void WaitInPageThread(const std::function<bool()>& ready);
// From the engine: runs every thread that can go on until none can. False when none ran.
bool RunPageThreads();

}  // namespace brontavel
