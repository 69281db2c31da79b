// caller LINE [--wait SECONDS] [--raw]
//
// A caller's terminal for a door's line: LINE is the path of a pseudo-terminal
// link (or a serial device) or HOST:PORT of a door listening on TCP. Keys go
// down the line raw; the door's bytes are shown as a BBS caller's terminal
// shows them (form feed clears, code-page-437 glyphs), or raw with --raw.
// Ctrl-] hangs up. Ends when the door closes the line.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "caller/line_target.h"
#include "caller/raw_terminal.h"
#include "caller/relay.h"

namespace {

constexpr const char* kUsage =
    "usage: caller LINE [--wait SECONDS] [--raw]\n"
    "  LINE: a device path (pty link, tty) or HOST:PORT\n"
    "  --wait: how long to keep trying to reach the line (default 10)\n"
    "  --raw: show the door's bytes untranslated\n"
    "  Ctrl-] hangs up.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string line;
  int waitSeconds = 10;
  bool translate = true;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--wait" && i + 1 < argc) {
      waitSeconds = std::atoi(argv[++i]);
    } else if (argument == "--raw") {
      translate = false;
    } else if (argument == "-h" || argument == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (line.empty()) {
      line = argument;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  caller::LineTarget target;
  std::string error;
  if (line.empty() || !caller::ParseLineTarget(line, target, error)) {
    if (!error.empty()) std::fprintf(stderr, "caller: %s\n", error.c_str());
    std::fputs(kUsage, stderr);
    return 2;
  }
  int fd = caller::OpenLine(target, waitSeconds < 0 ? 0 : waitSeconds * 1000, error);
  if (fd < 0) {
    std::fprintf(stderr, "caller: %s\n", error.c_str());
    return 1;
  }
  caller::RelayEnd end;
  {
    caller::RawTerminal raw(STDIN_FILENO);
    end = caller::Relay(STDIN_FILENO, STDOUT_FILENO, fd, translate);
  }
  close(fd);
  if (end == caller::RelayEnd::kLineClosed) std::fputs("\r\ncaller: line closed\r\n", stderr);
  if (end == caller::RelayEnd::kHungUp) std::fputs("\r\ncaller: hung up\r\n", stderr);
  return end == caller::RelayEnd::kError ? 1 : 0;
}
