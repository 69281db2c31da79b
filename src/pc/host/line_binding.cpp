#include "pc/host/line_binding.h"

#include <charconv>

#include "pc/host/line_fd.h"
#include "pc/host/line_pty.h"
#include "pc/host/line_tcp_connect.h"
#include "pc/host/line_tcp_listen.h"
#include "pc/host/line_tty.h"

namespace pc::host {
namespace {

std::unique_ptr<LineBinding> MakeTcpLine(bool listen, const std::string& argument,
                                         std::string& error, int waitMilliseconds) {
  HostAndPort address;
  if (!SplitHostAndPort(argument, address)) {
    error = "expected HOST:PORT, not '" + argument + "'";
    return nullptr;
  }
  if (!listen) return std::make_unique<TcpConnectLine>(address, waitMilliseconds);
  auto line = std::make_unique<TcpListenLine>(address, waitMilliseconds);
  if (!line->Listen(error)) return nullptr;
  return line;
}

std::unique_ptr<LineBinding> MakeFdLine(const std::string& argument, std::string& error) {
  int fd = -1;
  auto [end, failure] = std::from_chars(argument.data(), argument.data() + argument.size(), fd);
  if (failure != std::errc() || end != argument.data() + argument.size() || fd < 0) {
    error = "bad descriptor number '" + argument + "'";
    return nullptr;
  }
  return MakeInheritedLine(fd, error);
}

}  // namespace

std::string BindingProblem(const std::string& kind, const std::string& argument) {
  if (kind == "tty") return NotATerminalDevice(argument);
  if (kind == "pty") return PtyLinkProblem(argument);
  return "";
}

std::unique_ptr<LineBinding> MakeLineBinding(const std::string& text, std::string& error,
                                             int callerWaitMilliseconds) {
  size_t blank = text.find(' ');
  std::string kind = text.substr(0, blank);
  std::string argument = blank == std::string::npos ? "" : text.substr(blank + 1);
  while (!argument.empty() && argument.front() == ' ') argument.erase(0, 1);
  if (kind.empty()) return std::make_unique<NullLine>();
  if (argument.empty()) {
    error = "line binding '" + kind + "' needs an argument";
    return nullptr;
  }
  if (kind == "pty") {
    auto line = std::make_unique<PtyLine>(argument, callerWaitMilliseconds);
    if (!line->Open(error)) return nullptr;
    return line;
  }
  if (kind == "tty") {
    auto line = std::make_unique<TtyLine>();
    if (!line->OpenDevice(argument, error)) return nullptr;
    return line;
  }
  if (kind == "tcp-listen") return MakeTcpLine(true, argument, error, callerWaitMilliseconds);
  if (kind == "tcp") return MakeTcpLine(false, argument, error, callerWaitMilliseconds);
  if (kind == "fd") return MakeFdLine(argument, error);
  error = "unknown line binding '" + kind + "'";
  return nullptr;
}

}  // namespace pc::host
