#include "core/arena.h"

#include <new>

namespace brontavel {

uint8_t* MemoryArena::allocate(size_t bytes) {
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[bytes == 0 ? 1 : bytes]());
  if (!block) return nullptr;
  blocks_.push_back(std::move(block));
  return blocks_.back().get();
}

void MemoryArena::release(const uint8_t* block) {
  for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
    if (it->get() == block) {
      blocks_.erase(it);
      return;
    }
  }
}

}  // namespace brontavel
