/*
 * Implements the byte ring beyond single pushes and pops: storage, bulk writes that wrap, peeking
 * and clearing.
 */
#include "term/serial/ring_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace serial {

bool RingBuffer::Allocate(uint16_t size) {
  buffer_.reset(new (std::nothrow) uint8_t[size]);
  // After a failure size and count are both 0, so the ring reads as full and empty at once and
  // PushMany takes nothing.
  size_ = buffer_ ? size : 0;
  Clear();
  return buffer_ != nullptr;
}

void RingBuffer::Release() {
  buffer_.reset();
  size_ = 0;
  Clear();
}

size_t RingBuffer::PushMany(const uint8_t* bytes, size_t length) {
  size_t total = std::min<size_t>(length, free());
  size_t done = 0;
  // Two runs at most: with size 8 and write position 6, five bytes go as 2 and then 3.
  while (done < total) {
    // Up to the end of the storage, then from its start.
    size_t run = std::min<size_t>(total - done, size_t{size_} - writePosition_);
    std::memcpy(buffer_.get() + writePosition_, bytes + done, run);
    writePosition_ =
        static_cast<uint16_t>(writePosition_ + run == size_ ? 0 : writePosition_ + run);
    done += run;
  }
  count_ = static_cast<uint16_t>(count_ + total);
  return total;
}

uint8_t RingBuffer::Peek(uint16_t n) const {
  // Summed in 32 bits, since position plus n can pass 65535.
  return buffer_[(static_cast<uint32_t>(readPosition_) + n) % size_];
}

void RingBuffer::Clear() {
  count_ = 0;
  writePosition_ = 0;
  readPosition_ = 0;
}

}  // namespace serial
