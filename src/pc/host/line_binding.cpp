/*
 * Builds a line from its text: MakeLineBinding splits off the kind, MakeRawLine picks the class
 * and opens what can fail early, and the layers go onto the finished line's stream last. Failure
 * travels as a null pointer with the reason in `error`. Whether telnet is spoken is found out
 * along the way, from the kind or from the end of an fd argument, and handed back through a
 * reference.
 */
#include "pc/host/line_binding.h"

#include <unistd.h>

#include <charconv>

#include "pc/host/line_fd.h"
#include "pc/host/line_pty.h"
#include "pc/host/line_stdio.h"
#include "pc/host/line_tcp_connect.h"
#include "pc/host/line_tcp_listen.h"
#include "pc/host/line_telnet.h"
#include "pc/host/line_tty.h"
#include "pc/host/line_utf8.h"

namespace pc::host {
namespace {

std::unique_ptr<LineBinding> MakeTcpLine(bool listen, const std::string& argument,
                                         std::string& error, int waitMilliseconds) {
  HostAndPort address;
  if (!SplitHostAndPort(argument, address)) {
    error = "expected HOST:PORT, not '" + argument + "'";
    return nullptr;
  }
  // A connecting line is returned with no step here that could fail; a listening one claims its
  // port now, so that a bad address is reported while the line is being built.
  if (!listen) return std::make_unique<TcpConnectLine>(address, waitMilliseconds);
  auto line = std::make_unique<TcpListenLine>(address, waitMilliseconds);
  if (!line->Listen(error)) return nullptr;
  return line;
}

// "5 telnet" sets `telnet` and leaves "5". A bare "telnet" is not longer than the suffix, so it
// stays whole and fails as a number.
std::unique_ptr<LineBinding> MakeFdLine(std::string argument, bool& telnet, std::string& error) {
  const std::string kTelnet = " telnet";
  if (argument.size() > kTelnet.size() &&
      argument.compare(argument.size() - kTelnet.size(), kTelnet.size(), kTelnet) == 0) {
    telnet = true;
    argument.erase(argument.size() - kTelnet.size());
    while (!argument.empty() && argument.back() == ' ') argument.pop_back();
  }
  int fd = -1;
  auto [end, failure] = std::from_chars(argument.data(), argument.data() + argument.size(), fd);
  // The parse must reach the end of the text, so "5x" is refused, as are an empty argument and a
  // negative number.
  if (failure != std::errc() || end != argument.data() + argument.size() || fd < 0) {
    error = "bad descriptor number '" + argument + "'";
    return nullptr;
  }
  // Must come before the line is made, while refusing still costs nothing. A terminal is turned
  // down only when telnet was asked for.
  if (telnet && isatty(fd)) {
    error = "descriptor " + argument + " is a terminal, not a telnet connection";
    return nullptr;
  }
  return MakeInheritedLine(fd, error);
}

std::unique_ptr<LineBinding> MakeRawLine(const std::string& kind, const std::string& argument,
                                         bool& telnet, std::string& error, int waitMilliseconds) {
  if (kind == "pty") {
    auto line = std::make_unique<PtyLine>(argument, waitMilliseconds);
    if (!line->Open(error)) return nullptr;
    return line;
  }
  if (kind == "tty") {
    auto line = std::make_unique<TtyLine>();
    if (!line->OpenDevice(argument, error)) return nullptr;
    return line;
  }
  // Settled for every kind that reaches this point; for "fd" it is false here, and MakeFdLine may
  // still raise it.
  telnet = kind == "telnet-listen" || kind == "telnet";
  if (kind == "tcp-listen" || kind == "telnet-listen") {
    return MakeTcpLine(true, argument, error, waitMilliseconds);
  }
  if (kind == "tcp" || kind == "telnet")
    return MakeTcpLine(false, argument, error, waitMilliseconds);
  if (kind == "fd") return MakeFdLine(argument, telnet, error);
  error = "unknown line binding '" + kind + "'";
  return nullptr;
}

// The layers a line's kind and options ask for, the caller's side first.
std::unique_ptr<LineLayers> LayersFor(bool telnet, bool utf8) {
  auto layers = std::make_unique<LineLayers>();
  if (telnet) layers->Add(std::make_unique<TelnetLayer>());
  if (utf8) layers->Add(std::make_unique<Utf8Layer>());
  return layers;
}

}  // namespace

// Kinds other than these two report nothing here; their failures show when the binding is built.
std::string BindingProblem(const std::string& kind, const std::string& argument) {
  if (kind == "tty") return NotATerminalDevice(argument);
  if (kind == "pty") return PtyLinkProblem(argument);
  return "";
}

std::unique_ptr<LineBinding> MakeLineBinding(const std::string& text, std::string& error,
                                             int callerWaitMilliseconds, bool utf8) {
  size_t blank = text.find(' ');
  // Without a blank, find gives npos and substr takes the whole text as the kind.
  std::string kind = text.substr(0, blank);
  std::string argument = blank == std::string::npos ? "" : text.substr(blank + 1);
  while (!argument.empty() && argument.front() == ' ') argument.erase(0, 1);
  // Empty text, or text that starts with a blank, gives the port with nothing behind it and is no
  // error.
  if (kind.empty()) return std::make_unique<NullLine>();
  // stdio is the one named kind without an argument. "stdio x" goes on to MakeRawLine and is
  // refused there as unknown.
  if (kind == "stdio" && argument.empty()) {
    auto line = MakeStdioLine(error);
    if (line && utf8) line->OutputStream()->UseLayers(LayersFor(false, true));
    return line;
  }
  if (argument.empty()) {
    error = "line binding '" + kind + "' needs an argument";
    return nullptr;
  }
  bool telnet = false;
  auto line = MakeRawLine(kind, argument, telnet, error, callerWaitMilliseconds);
  if (line && (telnet || utf8)) {
    // A binding that names no output stream has nowhere to put layers and is returned without
    // them.
    if (LineStream* stream = line->OutputStream()) stream->UseLayers(LayersFor(telnet, utf8));
  }
  return line;
}

}  // namespace pc::host
