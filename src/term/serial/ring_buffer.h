#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace serial {

// A fixed ring of bytes shared by the door's code and the interrupt handler.
// It does no locking itself: its owner decides when interrupts must be off.
class RingBuffer {
 public:
  // False when the memory cannot be had; the ring is then unusable.
  bool Allocate(uint16_t size);
  void Release();

  uint16_t size() const { return size_; }
  uint16_t count() const { return count_; }
  uint16_t free() const { return size_ - count_; }
  bool empty() const { return count_ == 0; }
  bool full() const { return count_ == size_; }

  // Every byte of the line passes through these: inline, and the positions
  // wrap by a compare, not a division.
  void Push(uint8_t byte) {  // the ring must not be full
    buffer_[writePosition_] = byte;
    writePosition_ = Next(writePosition_);
    ++count_;
  }
  uint8_t Pop() {  // the ring must not be empty
    uint8_t byte = buffer_[readPosition_];
    readPosition_ = Next(readPosition_);
    --count_;
    return byte;
  }
  // As many of the bytes as there is room for, in order; returns how many.
  size_t PushMany(const uint8_t* bytes, size_t length);
  uint8_t Peek(uint16_t n) const;  // n below count()
  void Clear();

 private:
  uint16_t Next(uint16_t position) const {
    return static_cast<uint16_t>(position + 1 == size_ ? 0 : position + 1);
  }

  std::unique_ptr<uint8_t[]> buffer_;
  uint16_t size_ = 0;
  uint16_t count_ = 0;
  uint16_t writePosition_ = 0;
  uint16_t readPosition_ = 0;
};

}  // namespace serial
