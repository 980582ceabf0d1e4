// The X, D-Bus, font and GL libraries under SDL and GTK keep allocations for the life of the
// process (some in libraries they unload again), which a leak check would take for ours. A
// test that opens SDL's video in its own process stops counting allocations while it does.
// A program that links this also runs with the sanitizer's hook on __tls_get_addr off, which
// misreads those libraries' thread-local blocks (the .cpp says how).
#pragma once

namespace brontavel::test {

// Between IgnoreLibraryLeaks(true) and IgnoreLibraryLeaks(false) nothing allocated counts as
// a leak; outside a sanitizer build it does nothing.
void IgnoreLibraryLeaks(bool ignore);

}  // namespace brontavel::test
