// The engine's memory blocks: zero-filled, never freed one by one, all freed at shutdown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace brontavel {

class MemoryArena {
 public:
  // nullptr when the block cannot be had.
  uint8_t* allocate(size_t bytes);
  void freeAll() { blocks_.clear(); }
  // Frees one block handed out here; anything else is left alone.
  void release(const uint8_t* block);
  size_t blockCount() const { return blocks_.size(); }

 private:
  struct FreeBlock {
    void operator()(uint8_t* block) const { std::free(block); }
  };
  std::vector<std::unique_ptr<uint8_t[], FreeBlock>> blocks_;
};

}  // namespace brontavel
