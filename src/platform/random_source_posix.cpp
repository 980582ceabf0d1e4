/*
 * Fills the buffer from the kernel with getrandom, looping because a call may give fewer bytes
 * than asked or be interrupted by a signal.
 */
#include "platform/random_source.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace brontavel {

bool FillRandomBytes(unsigned char* bytes, size_t count, std::string& error) {
  size_t filled = 0;
  while (filled < count) {
    const ssize_t got = getrandom(bytes + filled, count - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      return false;
    }
    filled += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace brontavel
