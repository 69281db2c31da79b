/*
 * Checks the paragraph arithmetic of a DOS memory arena, where sizes and segments count units of
 * 16 bytes and a one-paragraph control block sits in front of each block. Both tests shrink the
 * program's block early, because it starts out holding all the memory and nothing can be allocated
 * until then. Later expectations build on the layout left by earlier calls, so the order of the
 * steps matters.
 */
#include "pc/dos/memory_arena.h"

#include <gtest/gtest.h>

namespace pc::dos {
namespace {

TEST(MemoryArena, TheProgramStartsWithAllFreeMemoryAndShrinksItsBlock) {
  MemoryArena arena(640);
  uint16_t program = arena.programSegment();
  EXPECT_EQ(program, MemoryArena::kFirstControlBlock + 1);
  // 640 KB is 0xA000 paragraphs, so the block runs from its own segment to the very end of the
  // arena.
  EXPECT_EQ(arena.BlockParagraphs(program), 0xA000 - program);
  EXPECT_EQ(arena.LargestFree(), 0);
  EXPECT_EQ(arena.bytes().size(), 640u * 1024);

  uint16_t largest = 0;
  EXPECT_EQ(arena.Allocate(16, &largest).error, kInsufficientMemory);
  EXPECT_EQ(largest, 0);
  ASSERT_EQ(arena.Resize(program, 0x1000), kOk);
  EXPECT_EQ(arena.LargestFree(), 0xA000 - program - 0x1000 - 1);  // less one control block

  auto heap = arena.Allocate(0x2000);
  ASSERT_TRUE(heap.ok());
  EXPECT_EQ(heap.value, program + 0x1000 + 1);
  auto bytes = arena.Block(heap.value);
  EXPECT_EQ(bytes.size(), 0x2000u * 16);
  EXPECT_EQ(bytes.data(), arena.bytes().data() + size_t{heap.value} * 16);
}

TEST(MemoryArena, ResizeFreeAndTheirErrors) {
  MemoryArena arena(640);
  uint16_t program = arena.programSegment();
  ASSERT_EQ(arena.Resize(program, 0x100), kOk);
  auto a = arena.Allocate(0x100);
  auto b = arena.Allocate(0x100);
  ASSERT_TRUE(a.ok() && b.ok());

  uint16_t largest = 0;
  EXPECT_EQ(arena.Resize(a.value, 0x101, &largest), kInsufficientMemory);
  EXPECT_EQ(largest, 0x100);  // b sits right behind a
  ASSERT_EQ(arena.Free(b.value), kOk);
  // With b freed, everything behind a is one free block, and its size is the base for the sums
  // below.
  uint16_t everything = arena.LargestFree();
  EXPECT_EQ(arena.Resize(a.value, 0xFFFF, &largest), kInsufficientMemory);
  EXPECT_EQ(largest, 0x100 + 1 + everything);  // its own, the control block, the free rest
  ASSERT_EQ(arena.Resize(a.value, largest), kOk);
  EXPECT_EQ(arena.LargestFree(), 0);

  ASSERT_EQ(arena.Free(a.value), kOk);
  EXPECT_EQ(arena.Free(a.value), kInvalidMemoryBlock);
  EXPECT_EQ(arena.Resize(0x1234, 1), kInvalidMemoryBlock);
  EXPECT_TRUE(arena.Block(0x1234).empty());
  EXPECT_EQ(arena.LargestFree(), everything + 0x100 + 1);  // freed blocks merge again

  // First fit reuses the hole in front.
  auto c = arena.Allocate(0x10);
  EXPECT_EQ(c.value, a.value);
}

}  // namespace
}  // namespace pc::dos
