/*
 * Backs library memory with private anonymous mappings, whose rights mprotect changes later;
 * nothing is remembered between calls, so the caller keeps the address and size for the release.
 */
#include "platform/library_memory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace brontavel {
namespace {

int protection(int rights) {
  int result = PROT_NONE;
  if (rights & (kPageRead | kPageWrite)) result |= PROT_READ;
  if (rights & kPageWrite) result |= PROT_WRITE;
  if (rights & kPageExecute) result |= PROT_EXEC;
  return result;
}

}  // namespace

size_t MemoryPageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

void* ReserveLibraryMemory(void* preferred, size_t size) {
  void* base = MAP_FAILED;
  const int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
  // MAP_FIXED_NOREPLACE makes the call fail on a range already in use, where MAP_FIXED would
  // replace what is mapped there.
  if (preferred != nullptr) base = mmap(preferred, size, PROT_NONE, flags | MAP_FIXED_NOREPLACE, -1, 0);
  if (base == MAP_FAILED) base = mmap(nullptr, size, PROT_NONE, flags, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  if (mprotect(base, size, PROT_READ | PROT_WRITE) != 0) {
    munmap(base, size);
    return nullptr;
  }
  return base;
}

bool ProtectLibraryPages(void* address, size_t size, int rights) {
  return mprotect(address, size, protection(rights)) == 0;
}

// The mapping and its rights stay; only the contents go.
void DiscardLibraryPages(void* address, size_t size) { madvise(address, size, MADV_DONTNEED); }

void ReleaseLibraryMemory(void* address, size_t size) { munmap(address, size); }

}  // namespace brontavel
