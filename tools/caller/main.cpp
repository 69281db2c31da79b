// tandrel-caller LINE [--wait SECONDS] [--raw] [--download-dir DIR] [--upload FILE]...
//                [--resume] [--no-transfers] [--telnet]
//
// A caller's terminal for a door's line: LINE is the path of a pseudo-terminal
// link (or a serial device) or HOST:PORT of a door listening on TCP. Keys go
// down the line raw; the door's bytes are shown as a BBS caller's terminal
// shows them (form feed clears, code-page-437 glyphs), or raw with --raw.
// Like a ZMODEM terminal it answers the door's transfers: the door's files
// arrive in the download directory (default: the current one), the --upload
// files go up at the first transfer that asks for files; with --resume a
// download held in part from a broken session continues where it stopped.
// Ctrl-] hangs up.
// Ends when the door closes the line.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "caller/line_target.h"
#include "caller/raw_terminal.h"
#include "caller/relay.h"
#include "caller/telnet_client.h"
#include "caller/transfer_answer.h"

namespace {

constexpr const char* kUsage =
    "usage: tandrel-caller LINE [--wait SECONDS] [--raw] [--download-dir DIR] [--upload FILE]...\n"
    "                      [--resume] [--no-transfers] [--telnet]\n"
    "  LINE: a device path (pty link, tty) or HOST:PORT\n"
    "  --wait: how long to keep trying to reach the line (default 10)\n"
    "  --raw: show the door's bytes untranslated\n"
    "  --download-dir: where the door's files arrive (default: the current directory)\n"
    "  --upload: a file to send when the door's transfer asks for files (repeatable)\n"
    "  --resume: continue a download held in part instead of skipping it\n"
    "  --no-transfers: a plain terminal that does not answer ZMODEM\n"
    "  --telnet: speak telnet on the line (a door's telnet-listen or fd N telnet)\n"
    "  Ctrl-] hangs up.\n";

struct Arguments {
  std::string line;
  int waitSeconds = 10;
  bool translate = true;
  bool transfers = true;
  bool telnet = false;
  caller::AnswerSettings answer;
  std::string error;
  bool help = false;
};

Arguments Parse(int argc, char** argv) {
  Arguments parsed;
  for (int i = 1; i < argc && parsed.error.empty(); ++i) {
    std::string argument = argv[i];
    bool hasValue = i + 1 < argc;
    if (argument == "--wait" && hasValue) {
      parsed.waitSeconds = std::atoi(argv[++i]);
    } else if (argument == "--raw") {
      parsed.translate = false;
    } else if (argument == "--resume") {
      parsed.answer.resume = true;
    } else if (argument == "--no-transfers") {
      parsed.transfers = false;
    } else if (argument == "--telnet") {
      parsed.telnet = true;
    } else if (argument == "--download-dir" && hasValue) {
      parsed.answer.downloadDirectory = argv[++i];
    } else if (argument == "--upload" && hasValue) {
      std::error_code failure;
      std::filesystem::path file = std::filesystem::absolute(argv[++i], failure);
      if (!std::filesystem::is_regular_file(file, failure)) {
        parsed.error = "no such file to upload: " + file.string();
      }
      parsed.answer.uploads.push_back(file.string());
    } else if (argument == "-h" || argument == "--help") {
      parsed.help = true;
    } else if (parsed.line.empty() && argument.rfind("--", 0) != 0) {
      parsed.line = argument;
    } else {
      parsed.error = "unexpected argument: " + argument;
    }
  }
  std::error_code failure;
  if (parsed.error.empty() &&
      !std::filesystem::is_directory(parsed.answer.downloadDirectory, failure)) {
    parsed.error = "no download directory " + parsed.answer.downloadDirectory.string();
  }
  return parsed;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments = Parse(argc, argv);
  if (arguments.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  caller::LineTarget target;
  std::string error = arguments.error;
  if (!error.empty() || arguments.line.empty() ||
      !caller::ParseLineTarget(arguments.line, target, error)) {
    if (!error.empty()) std::fprintf(stderr, "caller: %s\n", error.c_str());
    std::fputs(kUsage, stderr);
    return 2;
  }
  int wait = arguments.waitSeconds < 0 ? 0 : arguments.waitSeconds * 1000;
  int fd = caller::OpenLine(target, wait, error);
  if (fd >= 0 && arguments.telnet) fd = caller::SpeakTelnet(fd);
  if (fd < 0) {
    std::fprintf(stderr, "caller: %s\n", error.empty() ? "cannot speak telnet" : error.c_str());
    return 1;
  }
  caller::RelayEnd end;
  {
    caller::RawTerminal raw(STDIN_FILENO);
    caller::TransferAnswer answer(arguments.answer);
    caller::TransferHandler handler;
    if (arguments.transfers) {
      handler = [&](caller::ZmodemStart kind, int lineFd) {
        raw.Suspend();
        std::string unread = answer.Answer(kind, lineFd);
        raw.Resume();
        return unread;
      };
    }
    end = caller::Relay(STDIN_FILENO, STDOUT_FILENO, fd, arguments.translate, handler);
  }
  close(fd);
  if (end == caller::RelayEnd::kLineClosed) std::fputs("\r\ncaller: line closed\r\n", stderr);
  if (end == caller::RelayEnd::kHungUp) std::fputs("\r\ncaller: hung up\r\n", stderr);
  return end == caller::RelayEnd::kError ? 1 : 0;
}
