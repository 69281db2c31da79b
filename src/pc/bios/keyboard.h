#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "pc/bios/key_stroke.h"

namespace pc::bios {

// The BIOS type-ahead buffer: a ring of 16 words, of which 15 hold keys.
class Keyboard {
 public:
  static constexpr size_t kCapacity = 15;

  bool KeyAvailable() const { return count_ > 0; }
  // The next key without taking it (INT 16h, AH=01h).
  std::optional<KeyStroke> PeekKey() const;
  // Takes the next key (INT 16h, AH=00h without the wait: {0,0} when empty;
  // pc::Machine::WaitForKey waits).
  KeyStroke ReadKey();
  // Stores a key as the keyboard interrupt does; false (key lost) when full.
  bool Push(KeyStroke key);
  size_t FreeSlots() const { return kCapacity - count_; }
  void Clear() { head_ = count_ = 0; }

 private:
  std::array<KeyStroke, kCapacity> ring_{};
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace pc::bios
