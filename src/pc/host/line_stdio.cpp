#include "pc/host/line_stdio.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/host/line_tty.h"

namespace pc::host {

StdioLine::StdioLine() : ConnectionLine(0) {
  // A pipe's reader going away must be carrier loss, not a fatal signal.
  signal(SIGPIPE, SIG_IGN);
  // Not close-on-exec, as MakeNonBlocking would make them: the transfer
  // program inherits them as they are.
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  TakePair(STDIN_FILENO, STDOUT_FILENO);
}

StdioLine::~StdioLine() {
  FlushHeldOutput(1000);
}

void StdioLine::CallEnded() {
  if (ended_) return;
  ended_ = true;
  int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (nothing < 0) return;
  dup2(nothing, STDIN_FILENO);
  dup2(nothing, STDOUT_FILENO);
  close(nothing);
}

std::unique_ptr<LineBinding> MakeStdioLine(std::string& error) {
  if (fcntl(STDIN_FILENO, F_GETFD) < 0 || fcntl(STDOUT_FILENO, F_GETFD) < 0) {
    error = "standard input or output is not open";
    return nullptr;
  }
  if (isatty(STDIN_FILENO)) {
    int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    auto line = std::make_unique<TtyLine>();
    if (fd < 0 || !line->Adopt(fd, error)) {
      if (error.empty()) error = std::string("cannot use standard input: ") + std::strerror(errno);
      return nullptr;
    }
    return line;
  }
  return std::make_unique<StdioLine>();
}

}  // namespace pc::host
