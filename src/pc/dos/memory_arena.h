#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pc/dos/dos_error.h"

namespace pc::dos {

// Conventional memory and its DOS memory blocks, counted in 16-byte
// paragraphs and named by the segment of their first paragraph. Each block is
// preceded by a one-paragraph control block, as DOS keeps them, so sizes and
// the largest free block come out as a DOS program would see them. DOS and
// its drivers hold the memory below kFirstControlBlock.
//
// At start the program owns one block holding all free memory, as DOS gives a
// program it loads; the program shrinks it to what it needs.
class MemoryArena {
 public:
  static constexpr uint32_t kFirstControlBlock = 0x0800;

  explicit MemoryArena(uint32_t kilobytes);

  // First fit. Error 8 with the largest free block in largest.
  DosResult<uint16_t> Allocate(uint16_t paragraphs, uint16_t* largest = nullptr);
  // Error 9 for a segment that is no allocated block; error 8 with the largest
  // size the block could take in largest.
  uint16_t Resize(uint16_t segment, uint16_t paragraphs, uint16_t* largest = nullptr);
  uint16_t Free(uint16_t segment);
  uint16_t LargestFree() const;

  uint16_t programSegment() const { return programSegment_; }
  // Paragraphs of an allocated block, 0 when the segment names none.
  uint16_t BlockParagraphs(uint16_t segment) const;
  // The bytes of an allocated block; empty when the segment names none.
  std::span<uint8_t> Block(uint16_t segment);
  // All of conventional memory, from segment 0.
  std::span<uint8_t> bytes() { return memory_; }

 private:
  struct ControlBlock {
    uint32_t segment = 0;     // of the first paragraph after the control block
    uint32_t paragraphs = 0;  // after the control block
    bool allocated = false;
  };

  size_t IndexOf(uint16_t segment) const;  // chain_.size() when not an allocated block
  // Cuts a block to the given size; the rest becomes a free block after it.
  void Split(size_t index, uint32_t paragraphs);
  void MergeFreeFollowing(size_t index);

  std::vector<uint8_t> memory_;
  std::vector<ControlBlock> chain_;  // in address order, covering all free memory
  uint16_t programSegment_ = 0;
};

}  // namespace pc::dos
