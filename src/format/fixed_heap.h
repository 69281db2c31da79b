#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "format/heap.h"

namespace format {

// A first-fit heap of a fixed number of bytes: either bytes of its own, or a
// region it is handed and does not own (the door's heap inside the
// program's memory block, which must stay one contiguous region).
class FixedHeap final : public Heap {
 public:
  explicit FixedHeap(size_t capacity);
  explicit FixedHeap(std::span<uint8_t> region);

  std::optional<uint32_t> Allocate(size_t size) override;
  void Free(uint32_t offset, size_t size) override;
  std::span<uint8_t> At(uint32_t offset, size_t size) override;
  size_t MaxAvail() const override;
  size_t Top() const override;

 private:
  std::vector<uint8_t> ownBytes_;
  std::span<uint8_t> bytes_;
  std::map<uint32_t, size_t> freeBlocks_;  // offset -> size, neighbours merged
};

}  // namespace format
