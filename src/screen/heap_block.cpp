#include "screen/heap_block.h"

#include <utility>

namespace screen {

std::optional<HeapBlock> HeapBlock::Allocate(format::Heap& heap, size_t size) {
  std::optional<uint32_t> offset = heap.Allocate(size);
  if (!offset) return std::nullopt;
  return HeapBlock(heap, *offset, size);
}

HeapBlock::HeapBlock(HeapBlock&& other) noexcept
    : heap_(std::exchange(other.heap_, nullptr)), offset_(other.offset_), size_(other.size_) {}

HeapBlock& HeapBlock::operator=(HeapBlock&& other) noexcept {
  if (this != &other) {
    Release();
    heap_ = std::exchange(other.heap_, nullptr);
    offset_ = other.offset_;
    size_ = other.size_;
  }
  return *this;
}

HeapBlock::~HeapBlock() {
  Release();
}

void HeapBlock::Release() {
  if (heap_ != nullptr) heap_->Free(offset_, size_);
  heap_ = nullptr;
}

}  // namespace screen
