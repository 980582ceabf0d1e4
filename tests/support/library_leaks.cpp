#include "support/library_leaks.h"

#if defined(__SANITIZE_ADDRESS__)
#define LEAK_CHECKED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEAK_CHECKED_BUILD 1
#endif
#endif
#ifdef LEAK_CHECKED_BUILD
#include <sanitizer/lsan_interface.h>

// Pango fills the font cache from a thread of its own.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// The runtime's __tls_get_addr hook takes a thread's dynamic TLS block that malloc happened to
// place 16 bytes into a page for a block of glibc 2.19..2.24 and reads its start and size from
// the 16 bytes before it, here the allocator's own chunk header. The GL driver's libraries,
// loaded by SDL, have such blocks, and one of the main thread's often lands there (in a run
// of the SDL tests about one in four); the leak check at exit then scans the made-up range,
// some 100 GB from address 0x1cf0, and its tracer dies of signal 11. This glibc
// allocates those blocks with malloc, where the leak check reaches them from the thread's
// descriptor as any other heap block, so nothing is lost with the hook off.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

namespace brontavel::test {

void IgnoreLibraryLeaks(bool ignore) {
#ifdef LEAK_CHECKED_BUILD
  if (ignore)
    __lsan_disable();
  else
    __lsan_enable();
#else
  (void)ignore;
#endif
}

}  // namespace brontavel::test
