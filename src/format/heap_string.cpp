/*
 * Keeps short texts in heap blocks, remembering only an offset and a length. Store fills a block;
 * Read and Free work out its size again from that length, so they need the same heap that Store
 * was given.
 */
#include "format/heap_string.h"

#include <cstring>

namespace format {
namespace {
constexpr size_t kMaxHeapText = 255;
}

HeapString HeapString::Store(Heap& heap, std::string_view text) {
  HeapString result;
  text = text.substr(0, kMaxHeapText);
  size_t blockSize = text.size() + 1;
  if (heap.MaxAvail() < blockSize) return result;
  std::optional<uint32_t> offset = heap.Allocate(blockSize);
  if (!offset) return result;
  std::span<uint8_t> block = heap.At(*offset, blockSize);
  block[0] = static_cast<uint8_t>(text.size());
  if (!text.empty()) std::memcpy(block.data() + 1, text.data(), text.size());
  result.offset_ = offset;
  result.length_ = static_cast<uint8_t>(text.size());
  return result;
}

std::string HeapString::Read(Heap& heap) const {
  if (!offset_) return {};
  std::span<uint8_t> block = heap.At(*offset_, size_t{length_} + 1);
  return std::string(reinterpret_cast<const char*>(block.data() + 1), block[0]);
}

void HeapString::Free(Heap& heap) {
  if (!offset_) return;
  heap.Free(*offset_, size_t{length_} + 1);
  // Clearing the offset makes a second Free do nothing, but copies of this object keep theirs, so
  // only one copy may free the block.
  offset_.reset();
  length_ = 0;
}

}  // namespace format
