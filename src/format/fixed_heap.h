#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "format/heap.h"

namespace format {

// A heap of a fixed number of bytes in host memory, first fit: for tests and
// for any place that needs a small bounded heap of its own.
class FixedHeap final : public Heap {
 public:
  explicit FixedHeap(size_t capacity);

  std::optional<uint32_t> Allocate(size_t size) override;
  void Free(uint32_t offset, size_t size) override;
  std::span<uint8_t> At(uint32_t offset, size_t size) override;
  size_t MaxAvail() const override;

 private:
  std::vector<uint8_t> bytes_;
  std::map<uint32_t, size_t> freeBlocks_;  // offset -> size, neighbours merged
};

}  // namespace format
