#include "platform/signals.h"

#include <windows.h>

#include <cstdio>

namespace brontavel {
namespace {

// The console calls the handler on a thread of its own; the flag is all it shares.
volatile LONG endRequested = 0;

BOOL WINAPI onConsoleEvent(DWORD event) {
  if (InterlockedExchange(&endRequested, 1) != 0) ExitProcess(0);
  // Ctrl+C and Ctrl+Break return at once: the frame loop ends the run. For a closing
  // console, logoff or shutdown the system ends the process as soon as this returns, so it
  // waits here; the main thread's ExitProcess ends this thread with the run's exit code.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void InstallEndSignalHandlers() {
  // A program started from a console runs in it (its lines land there, its Ctrl+C reaches
  // us); one started from the desktop has no console and opens none.
  if (AttachConsole(ATTACH_PARENT_PROCESS) && GetStdHandle(STD_ERROR_HANDLE) == nullptr)
    std::freopen("CONOUT$", "w", stderr);
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool EndRequested() { return endRequested != 0; }

void RequestEnd() { InterlockedExchange(&endRequested, 1); }

}  // namespace brontavel
