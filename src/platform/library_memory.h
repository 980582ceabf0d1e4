// Memory for the library images our own loader maps: reserved whole, given each page the
// rights of the sections it holds, dropped whole. Rights are kPageRead | kPageWrite |
// kPageExecute; what the system cannot grant alone (write without read) is granted with read.
#pragma once

#include <cstddef>

namespace brontavel {

enum PageRights : int { kPageNone = 0, kPageRead = 1, kPageWrite = 2, kPageExecute = 4 };

size_t MemoryPageSize();

// size bytes of zeroed, readable and writable memory, at preferred when that is free (and
// not null), else anywhere. Null when there is none.
void* ReserveLibraryMemory(void* preferred, size_t size);

bool ProtectLibraryPages(void* address, size_t size, int rights);

// Hands whole pages back: they read as zeros again, and cost nothing until written.
void DiscardLibraryPages(void* address, size_t size);

void ReleaseLibraryMemory(void* address, size_t size);

}  // namespace brontavel
