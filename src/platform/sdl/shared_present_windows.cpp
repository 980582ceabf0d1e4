#include "platform/sdl/shared_present.h"

namespace brontavel {

// None on Windows: SDL's renderer shows the frames.
SharedPresentHandle OpenSharedPresent(SDL_Window*, int, int, std::string& whyNot) {
  whyNot.clear();
  return nullptr;
}

void SharedPresentClose::operator()(SharedPresent*) const {}

bool WriteSharedFrame(SharedPresent&, const Surface&) { return false; }

bool ShowSharedFrame(SharedPresent&, bool) { return false; }

}  // namespace brontavel
