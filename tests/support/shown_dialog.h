// The setup dialog as the screen shows it, for tests that drive it from outside with the
// mouse and keys: whichever toolkit draws it, it is ready once the text of its selected
// resolution shows, dark on the light list, and the picture keeps still.
#pragma once

#include <chrono>
#include <functional>

#include "platform/surface.h"

namespace brontavel::test {

// Waits for the dialog whose client area look() grabs from the screen; shown is its last look.
bool WaitForSettledDialog(const std::function<Surface()>& look, std::chrono::milliseconds bound,
                          Surface& shown);

}  // namespace brontavel::test
