#include "core/arena.h"

#include <new>

namespace brontavel {

uint8_t* MemoryArena::allocate(size_t bytes) {
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[bytes == 0 ? 1 : bytes]());
  if (!block) return nullptr;
  blocks_.push_back(std::move(block));
  return blocks_.back().get();
}

}  // namespace brontavel
