#include "caller/raw_terminal.h"

#include <unistd.h>

namespace caller {

RawTerminal::RawTerminal(int fd) : fd_(fd) {
  if (!isatty(fd_) || tcgetattr(fd_, &original_) != 0) return;
  saved_ = true;
  termios raw = original_;
  cfmakeraw(&raw);
  tcsetattr(fd_, TCSANOW, &raw);
}

RawTerminal::~RawTerminal() {
  if (saved_) tcsetattr(fd_, TCSAFLUSH, &original_);
}

}  // namespace caller
