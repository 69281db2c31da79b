/*
 * Hands out blocks of one fixed byte region as offsets. The free blocks are kept outside the
 * region, as sizes ordered by offset, and the size of a block in use is not recorded: the caller
 * must give Free the same size it asked for.
 */
#include "format/fixed_heap.h"

#include <algorithm>
#include <stdexcept>

namespace format {

FixedHeap::FixedHeap(size_t capacity) : ownBytes_(capacity), bytes_(ownBytes_) {
  if (capacity > 0) freeBlocks_[0] = capacity;
}

// The region still belongs to the caller and must outlive the heap.
FixedHeap::FixedHeap(std::span<uint8_t> region) : bytes_(region) {
  if (!region.empty()) freeBlocks_[0] = region.size();
}

std::optional<uint32_t> FixedHeap::Allocate(size_t size) {
  if (size == 0) return std::nullopt;
  // The lowest block that is large enough is taken, and its rest stays free: 30 bytes from a block
  // of 100 at 0 leave 70 at 30.
  for (auto it = freeBlocks_.begin(); it != freeBlocks_.end(); ++it) {
    auto [offset, blockSize] = *it;
    if (blockSize < size) continue;
    freeBlocks_.erase(it);
    if (blockSize > size) freeBlocks_[offset + static_cast<uint32_t>(size)] = blockSize - size;
    return offset;
  }
  return std::nullopt;
}

void FixedHeap::Free(uint32_t offset, size_t size) {
  if (size == 0 || offset + size > bytes_.size()) return;
  auto [it, inserted] = freeBlocks_.emplace(offset, size);
  // An offset that already starts a free block is left as it is.
  if (!inserted) return;
  // Joining both neighbours keeps free space in one piece: 20 bytes freed at 30, between free
  // blocks 0 to 30 and 50 to 100, give one block of 100.
  auto next = std::next(it);
  if (next != freeBlocks_.end() && it->first + it->second == next->first) {
    it->second += next->second;
    freeBlocks_.erase(next);
  }
  if (it != freeBlocks_.begin()) {
    auto previous = std::prev(it);
    if (previous->first + previous->second == it->first) {
      previous->second += it->second;
      freeBlocks_.erase(it);
    }
  }
}

std::span<uint8_t> FixedHeap::At(uint32_t offset, size_t size) {
  // Written as a subtraction, so that a large size cannot wrap around and pass.
  if (offset > bytes_.size() || size > bytes_.size() - offset) {
    throw std::out_of_range("heap block outside the heap");
  }
  return bytes_.subspan(offset, size);
}

size_t FixedHeap::MaxAvail() const {
  size_t largest = 0;
  for (const auto& [offset, size] : freeBlocks_) largest = std::max(largest, size);
  return largest;
}

size_t FixedHeap::Top() const {
  if (freeBlocks_.empty()) return bytes_.size();
  auto last = std::prev(freeBlocks_.end());
  // Only a free block that reaches the end lowers the top: with 100 bytes and the last 30 free it
  // is 70.
  return last->first + last->second == bytes_.size() ? last->first : bytes_.size();
}

}  // namespace format
