#include "core/arena.h"


namespace brontavel {

// calloc, not a zeroed new: a large block comes as fresh zero pages, so a packed block that
// claims far more than it fills costs neither the time to clear it nor the memory.
uint8_t* MemoryArena::allocate(size_t bytes) {
  std::unique_ptr<uint8_t[], FreeBlock> block(static_cast<uint8_t*>(std::calloc(bytes == 0 ? 1 : bytes, 1)));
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
