/*
 * Backs library memory with VirtualAlloc, reserving and committing in one call; rights are then
 * changed in place.
 */
#include "platform/library_memory.h"

#include <windows.h>

namespace brontavel {
namespace {

DWORD protection(int rights) {
  const bool write = rights & kPageWrite;
  const bool read = write || (rights & kPageRead);
  // These PAGE_ values cannot be combined like flags, so one is picked: rights 6 (write and
  // execute) give PAGE_EXECUTE_READWRITE.
  if (rights & kPageExecute) return write ? PAGE_EXECUTE_READWRITE : read ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
  return write ? PAGE_READWRITE : read ? PAGE_READONLY : PAGE_NOACCESS;
}

}  // namespace

size_t MemoryPageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

void* ReserveLibraryMemory(void* preferred, size_t size) {
  constexpr DWORD kCommit = MEM_RESERVE | MEM_COMMIT;
  void* base = nullptr;
  // An address off the allocation granularity would be rounded down, not refused.
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  if (preferred != nullptr && reinterpret_cast<uintptr_t>(preferred) % info.dwAllocationGranularity == 0)
    base = VirtualAlloc(preferred, size, kCommit, PAGE_READWRITE);
  if (base == nullptr) base = VirtualAlloc(nullptr, size, kCommit, PAGE_READWRITE);
  return base;
}

bool ProtectLibraryPages(void* address, size_t size, int rights) {
  // VirtualProtect fails without a place for the old rights, so they are taken and dropped.
  DWORD before = 0;
  return VirtualProtect(address, size, protection(rights), &before) != 0;
}

void DiscardLibraryPages(void* address, size_t size) {
  // Decommitting and committing again gives zeroed pages without touching them.
  VirtualFree(address, size, MEM_DECOMMIT);
  // The pages come back readable and writable, whatever rights they had.
  VirtualAlloc(address, size, MEM_COMMIT, PAGE_READWRITE);
}

// MEM_RELEASE takes size 0 and the base of the reservation, and frees it whole.
void ReleaseLibraryMemory(void* address, size_t) { VirtualFree(address, 0, MEM_RELEASE); }

}  // namespace brontavel
