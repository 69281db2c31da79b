/*
 * Keys queue in a ring whose next free slot is derived from head_ and count_: head 13 with 4 keys
 * stores at 2.
 */
#include "pc/bios/keyboard.h"

namespace pc::bios {

std::optional<KeyStroke> Keyboard::PeekKey() const {
  if (count_ == 0) return std::nullopt;
  return ring_[head_];
}

KeyStroke Keyboard::ReadKey() {
  if (count_ == 0) return KeyStroke{};
  KeyStroke key = ring_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}

bool Keyboard::Push(KeyStroke key) {
  if (count_ == kCapacity) return false;
  ring_[(head_ + count_) % kCapacity] = key;
  ++count_;
  return true;
}

}  // namespace pc::bios
