#pragma once

#include <string>

namespace caller {

// Where the caller dials: a pseudo-terminal (or serial device) by its path, or
// a door listening on HOST:PORT.
struct LineTarget {
  enum class Kind { kDevice, kTcp };
  Kind kind = Kind::kDevice;
  std::string path;  // kDevice
  std::string host;  // kTcp
  int port = 0;
};

// "tcp HOST:PORT" or "HOST:PORT" is a socket; "pty PATH", "tty PATH" or a
// PATH with a slash is a device. False with the reason in `error` otherwise.
bool ParseLineTarget(const std::string& text, LineTarget& target, std::string& error);

// Opens the line, retrying until `waitMilliseconds` have passed (the door makes
// its link or starts listening a moment after it starts). A descriptor, or -1
// with the reason in `error`.
int OpenLine(const LineTarget& target, int waitMilliseconds, std::string& error);

}  // namespace caller
