#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace format {

// The door's bounded heap: blocks are addressed by their offset in it.
class Heap {
 public:
  virtual ~Heap() = default;
  // A block of exactly size bytes, or nothing when the heap has no room.
  virtual std::optional<uint32_t> Allocate(size_t size) = 0;
  virtual void Free(uint32_t offset, size_t size) = 0;
  // The bytes of a block handed out by Allocate.
  virtual std::span<uint8_t> At(uint32_t offset, size_t size) = 0;
  // The largest block Allocate can hand out now.
  virtual size_t MaxAvail() const = 0;
  // The heap top: the offset past the highest block in use; all above it is free.
  virtual size_t Top() const = 0;
};

}  // namespace format
