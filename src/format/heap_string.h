#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "format/heap.h"

namespace format {

// A text kept on the heap in a block of exactly its length + 1 bytes (the
// length byte, then the characters). When that much is not free, nothing is
// stored and the text reads back as empty.
class HeapString {
 public:
  HeapString() = default;
  // Texts longer than 255 characters are cut.
  static HeapString Store(Heap& heap, std::string_view text);

  bool stored() const { return offset_.has_value(); }
  std::string Read(Heap& heap) const;
  // Gives the block back; the string reads as empty afterwards.
  void Free(Heap& heap);

 private:
  std::optional<uint32_t> offset_;
  uint8_t length_ = 0;
};

}  // namespace format
