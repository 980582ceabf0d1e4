/*
 * Fills the buffer in a single call to the system's preferred generator, which needs no algorithm
 * handle opened first.
 */
#include "platform/random_source.h"

#include <windows.h>
#include <bcrypt.h>

namespace brontavel {

bool FillRandomBytes(unsigned char* bytes, size_t count, std::string& error) {
  const NTSTATUS status = BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status == 0) return true;
  error = "BCryptGenRandom failed";
  return false;
}

}  // namespace brontavel
