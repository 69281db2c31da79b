/*
 * Allocates DOS memory blocks from one byte buffer, keeping the block list in a separate vector
 * and not in the buffer. Allocate, Resize and Free edit only that list, through Split and
 * MergeFreeFollowing. A cut spends one paragraph on a control block and a merge regains it, so the
 * chain always covers the same range. Sizes are 32-bit inside and clamped to 16 bits when
 * returned.
 */
#include "pc/dos/memory_arena.h"

#include <algorithm>

namespace pc::dos {
namespace {

constexpr uint32_t kParagraph = 16;
constexpr uint32_t kSmallestKilobytes = 64;
constexpr uint32_t kLargestKilobytes = 1024;
constexpr uint32_t kLargestBlock = 0xFFFF;

uint16_t Clamped(uint32_t paragraphs) {
  return static_cast<uint16_t>(std::min(paragraphs, kLargestBlock));
}

}  // namespace

MemoryArena::MemoryArena(uint32_t kilobytes) {
  kilobytes = std::clamp(kilobytes, kSmallestKilobytes, kLargestKilobytes);
  memory_.assign(size_t{kilobytes} * 1024, 0);
  uint32_t total = kilobytes * 1024 / kParagraph;
  // For 640 KB, total is 40960 paragraphs, so the first block starts at segment 0x0801 with 40960
  // - 2048 - 1 = 38911. The 64 KB minimum gives 4096, which keeps the subtraction above zero.
  chain_.push_back({kFirstControlBlock + 1, total - kFirstControlBlock - 1, false});
  auto program = Allocate(Clamped(chain_.front().paragraphs));
  programSegment_ = program.value;
}

size_t MemoryArena::IndexOf(uint16_t segment) const {
  for (size_t i = 0; i < chain_.size(); ++i) {
    if (chain_[i].allocated && chain_[i].segment == segment) return i;
  }
  return chain_.size();
}

void MemoryArena::Split(size_t index, uint32_t paragraphs) {
  ControlBlock& block = chain_[index];
  if (block.paragraphs <= paragraphs) return;
  // Cutting 100 paragraphs to 40 leaves 59 free; cutting to 99 leaves a free block of size 0.
  uint32_t rest = block.paragraphs - paragraphs - 1;  // one paragraph for the new control block
  ControlBlock remainder{block.segment + paragraphs + 1, rest, false};
  block.paragraphs = paragraphs;
  // The insert may move the vector's storage, so the block reference must not be used after it.
  chain_.insert(chain_.begin() + static_cast<std::ptrdiff_t>(index) + 1, remainder);
  MergeFreeFollowing(index + 1);
}

// The block at index may itself be allocated: Resize grows one this way.
void MemoryArena::MergeFreeFollowing(size_t index) {
  while (index + 1 < chain_.size() && !chain_[index + 1].allocated) {
    chain_[index].paragraphs += 1 + chain_[index + 1].paragraphs;
    chain_.erase(chain_.begin() + static_cast<std::ptrdiff_t>(index) + 1);
  }
}

DosResult<uint16_t> MemoryArena::Allocate(uint16_t paragraphs, uint16_t* largest) {
  for (size_t i = 0; i < chain_.size(); ++i) {
    if (chain_[i].allocated || chain_[i].paragraphs < paragraphs) continue;
    // A free remainder needs room for its own control block.
    if (chain_[i].paragraphs > paragraphs) Split(i, paragraphs);
    chain_[i].allocated = true;
    return {kOk, static_cast<uint16_t>(chain_[i].segment)};
  }
  if (largest) *largest = LargestFree();
  return {kInsufficientMemory, 0};
}

uint16_t MemoryArena::Resize(uint16_t segment, uint16_t paragraphs, uint16_t* largest) {
  size_t index = IndexOf(segment);
  if (index == chain_.size()) return kInvalidMemoryBlock;
  if (paragraphs <= chain_[index].paragraphs) {
    Split(index, paragraphs);
    return kOk;
  }
  uint32_t available = chain_[index].paragraphs;
  // Looking one block ahead is enough, because free neighbours are always merged.
  if (index + 1 < chain_.size() && !chain_[index + 1].allocated) {
    available += 1 + chain_[index + 1].paragraphs;
  }
  if (paragraphs > available) {
    if (largest) *largest = Clamped(available);
    return kInsufficientMemory;
  }
  // Takes the whole free neighbour, then gives back the surplus: 40 paragraphs followed by 59 free
  // become 100, and a request for 70 leaves 29 free.
  MergeFreeFollowing(index);
  Split(index, paragraphs);
  return kOk;
}

uint16_t MemoryArena::Free(uint16_t segment) {
  size_t index = IndexOf(segment);
  if (index == chain_.size()) return kInvalidMemoryBlock;
  chain_[index].allocated = false;
  MergeFreeFollowing(index);
  // Merging forward first erases only entries after index, so index - 1 still names the block
  // before.
  if (index > 0 && !chain_[index - 1].allocated) MergeFreeFollowing(index - 1);
  return kOk;
}

uint16_t MemoryArena::LargestFree() const {
  uint32_t largest = 0;
  for (const ControlBlock& block : chain_) {
    if (!block.allocated) largest = std::max(largest, block.paragraphs);
  }
  return Clamped(largest);
}

uint16_t MemoryArena::BlockParagraphs(uint16_t segment) const {
  size_t index = IndexOf(segment);
  return index == chain_.size() ? 0 : Clamped(chain_[index].paragraphs);
}

std::span<uint8_t> MemoryArena::Block(uint16_t segment) {
  size_t index = IndexOf(segment);
  if (index == chain_.size()) return {};
  // The buffer is not resized after construction, so the span's memory stays valid for the arena's
  // life, but its length does not follow a later Resize.
  return std::span<uint8_t>(memory_).subspan(size_t{chain_[index].segment} * kParagraph,
                                             size_t{chain_[index].paragraphs} * kParagraph);
}

}  // namespace pc::dos
