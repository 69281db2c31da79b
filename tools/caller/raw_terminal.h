#pragma once

#include <termios.h>

namespace caller {

// Puts a terminal in raw mode for as long as it lives, so that every key the
// person types goes down the line as it is; gives the modes back at the end.
// Does nothing when the descriptor is not a terminal.
class RawTerminal {
 public:
  explicit RawTerminal(int fd);
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  // The person's own modes back while a transfer program prints its
  // progress, and raw again after it.
  void Suspend();
  void Resume();

 private:
  int fd_;
  bool saved_ = false;
  termios original_{};
};

}  // namespace caller
