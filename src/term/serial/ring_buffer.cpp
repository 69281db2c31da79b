#include "term/serial/ring_buffer.h"

#include <new>

namespace serial {

bool RingBuffer::Allocate(uint16_t size) {
  buffer_.reset(new (std::nothrow) uint8_t[size]);
  size_ = buffer_ ? size : 0;
  Clear();
  return buffer_ != nullptr;
}

void RingBuffer::Release() {
  buffer_.reset();
  size_ = 0;
  Clear();
}

uint8_t RingBuffer::Peek(uint16_t n) const {
  return buffer_[(static_cast<uint32_t>(readPosition_) + n) % size_];
}

void RingBuffer::Clear() {
  count_ = 0;
  writePosition_ = 0;
  readPosition_ = 0;
}

}  // namespace serial
