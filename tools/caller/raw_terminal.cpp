#include "caller/raw_terminal.h"

#include <unistd.h>

namespace caller {

RawTerminal::RawTerminal(int fd) : fd_(fd) {
  if (!isatty(fd_) || tcgetattr(fd_, &original_) != 0) return;
  saved_ = true;
  Resume();
}

RawTerminal::~RawTerminal() {
  if (saved_) tcsetattr(fd_, TCSAFLUSH, &original_);
}

void RawTerminal::Suspend() {
  if (saved_) tcsetattr(fd_, TCSANOW, &original_);
}

void RawTerminal::Resume() {
  if (!saved_) return;
  termios raw = original_;
  cfmakeraw(&raw);
  tcsetattr(fd_, TCSANOW, &raw);
}

}  // namespace caller
