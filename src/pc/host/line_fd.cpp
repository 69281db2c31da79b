/*
 * Wraps a descriptor that is already open in a line: a TtyLine for a terminal, an InheritedLine
 * for anything else.
 */
#include "pc/host/line_fd.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/host/line_tty.h"

namespace pc::host {

InheritedLine::InheritedLine(int fd, bool isSocket) : ConnectionLine(0) {
  TakeCall(fd, isSocket);
}

std::unique_ptr<LineBinding> MakeInheritedLine(int fd, std::string& error) {
  if (fcntl(fd, F_GETFD) < 0) {
    error = "descriptor " + std::to_string(fd) + " is not open";
    return nullptr;
  }
  if (isatty(fd)) {
    auto line = std::make_unique<TtyLine>();
    if (!line->Adopt(fd, error)) return nullptr;
    return line;
  }
  struct stat status;
  // A descriptor that fstat cannot describe is treated like a pipe, not a socket.
  bool isSocket = fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
  // A pipe's reader going away must be carrier loss, not a fatal signal.
  if (!isSocket) signal(SIGPIPE, SIG_IGN);
  // The constructor takes the call at once, so the line returned already has its caller.
  return std::make_unique<InheritedLine>(fd, isSocket);
}

}  // namespace pc::host
