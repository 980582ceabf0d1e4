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
