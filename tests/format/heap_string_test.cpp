/*
 * Checks strings kept in a heap of fixed size. The string objects are handed the heap on every
 * call that touches the text, and the tests follow the space through MaxAvail. Storing can fail
 * for lack of room, and such a string reads as empty.
 */
#include "format/heap_string.h"

#include <gtest/gtest.h>

#include <string>

#include "format/fixed_heap.h"

namespace format {
namespace {

TEST(HeapStringTest, TakesExactlyLengthPlusOneBytes) {
  FixedHeap heap(10);
  HeapString first = HeapString::Store(heap, "ABCD");  // 5 bytes
  EXPECT_EQ(heap.MaxAvail(), 5u);
  HeapString second = HeapString::Store(heap, "WXYZ");  // the last 5
  EXPECT_EQ(heap.MaxAvail(), 0u);
  EXPECT_EQ(first.Read(heap), "ABCD");
  EXPECT_EQ(second.Read(heap), "WXYZ");
}

TEST(HeapStringTest, NotStoredWhenTheHeapHasNoRoomAndReadsAsEmpty) {
  FixedHeap heap(5);
  HeapString tooLong = HeapString::Store(heap, "ABCDE");  // needs 6
  EXPECT_FALSE(tooLong.stored());
  EXPECT_EQ(tooLong.Read(heap), "");
  EXPECT_EQ(heap.MaxAvail(), 5u);  // nothing was taken
  HeapString fits = HeapString::Store(heap, "ABCD");
  EXPECT_TRUE(fits.stored());
  EXPECT_EQ(fits.Read(heap), "ABCD");
}

// An empty text is still stored and takes 1 byte. 300 characters are cut to 255 and take 256,
// which leaves 743 of the 1000.
TEST(HeapStringTest, EmptyTextAndTextsBeyond255) {
  FixedHeap heap(1000);
  HeapString empty = HeapString::Store(heap, "");
  EXPECT_TRUE(empty.stored());
  EXPECT_EQ(empty.Read(heap), "");
  HeapString cut = HeapString::Store(heap, std::string(300, 'x'));
  EXPECT_EQ(cut.Read(heap), std::string(255, 'x'));
  EXPECT_EQ(heap.MaxAvail(), 1000u - 1 - 256);
}

// Three blocks of 4 bytes fill the heap. Freeing b and then a leaves 8 bytes in front of c, and
// the 7 characters of big need all 8, so they fit only if the two gaps were joined.
TEST(HeapStringTest, FreedBlocksAreMergedAndReused) {
  FixedHeap heap(12);
  HeapString a = HeapString::Store(heap, "AAA");
  HeapString b = HeapString::Store(heap, "BBB");
  HeapString c = HeapString::Store(heap, "CCC");
  b.Free(heap);
  EXPECT_EQ(b.Read(heap), "");
  a.Free(heap);
  EXPECT_EQ(heap.MaxAvail(), 8u);  // a and b merged
  HeapString big = HeapString::Store(heap, "1234567");
  EXPECT_EQ(big.Read(heap), "1234567");
  EXPECT_EQ(c.Read(heap), "CCC");
  big.Free(heap);
  c.Free(heap);
  EXPECT_EQ(heap.MaxAvail(), 12u);
}

}  // namespace
}  // namespace format
