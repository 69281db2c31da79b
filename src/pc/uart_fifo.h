#pragma once

#include <array>
#include <cstddef>

namespace pc {

// A UART's holding register or FIFO: at most `Capacity` entries, oldest
// first. Fixed storage, because every character of the line passes through it.
template <typename T, size_t Capacity>
class UartFifo {
 public:
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  // Entry n counted from the oldest; n below size().
  T& operator[](size_t n) { return slots_[(head_ + n) % Capacity]; }
  const T& operator[](size_t n) const { return slots_[(head_ + n) % Capacity]; }
  T& front() { return slots_[head_]; }
  T& back() { return (*this)[size_ - 1]; }

  void push_back(const T& value) {  // not when full
    slots_[(head_ + size_) % Capacity] = value;
    ++size_;
  }
  void pop_front() {  // not when empty
    head_ = (head_ + 1) % Capacity;
    --size_;
  }
  void clear() {
    head_ = 0;
    size_ = 0;
  }

 private:
  std::array<T, Capacity> slots_{};
  size_t head_ = 0;
  size_t size_ = 0;
};

}  // namespace pc
