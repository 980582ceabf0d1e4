#include "platform/signals.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace brontavel {
namespace {

// A signal handler can reach nothing but a flag of this type.
volatile sig_atomic_t endRequested = 0;

void onEndSignal(int) {
  if (endRequested) _exit(0);
  endRequested = 1;
}

}  // namespace

void InstallEndSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = onEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool EndRequested() { return endRequested != 0; }

void RequestEnd() { endRequested = 1; }

}  // namespace brontavel
