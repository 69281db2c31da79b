#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "format/heap.h"

namespace screen {

// A block of the door's heap that goes back to it when this is destroyed, so
// a window gives back exactly what it took.
class HeapBlock {
 public:
  // Nothing when the heap has no block of that size.
  static std::optional<HeapBlock> Allocate(format::Heap& heap, size_t size);
  HeapBlock(HeapBlock&& other) noexcept;
  HeapBlock& operator=(HeapBlock&& other) noexcept;
  ~HeapBlock();
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;

  std::span<uint8_t> bytes() { return heap_->At(offset_, size_); }
  std::span<const uint8_t> bytes() const { return heap_->At(offset_, size_); }

 private:
  HeapBlock(format::Heap& heap, uint32_t offset, size_t size)
      : heap_(&heap), offset_(offset), size_(size) {}
  void Release();

  format::Heap* heap_ = nullptr;
  uint32_t offset_ = 0;
  size_t size_ = 0;
};

}  // namespace screen
