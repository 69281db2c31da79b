/*
 * Sorts the arguments, in one pass from left to right, into files to send, lists, option values
 * and ignored ones. Nothing stops the parse: an unknown option or a bad port is recorded in the
 * ignored list and the pass goes on.
 */
#include "hslink/command_line.h"

#include <cctype>
#include <charconv>

namespace hslink {
namespace {

// Only the text is raised to upper case, so the prefix must be given in capitals.
bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// -P1; anything that is not a port number leaves the default.
void TakePort(const std::string& value, CommandLine& line) {
  int port = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
  // The end test refuses trailing characters, so "12x" is not taken as 12; an empty value already
  // fails in from_chars.
  if (error == std::errc() && end == value.data() + value.size() && port >= 1 && port <= 99) {
    line.port = port;
  } else {
    line.ignored.push_back("-P" + value);
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.empty()) continue;
    if (argument[0] == '@') {
      if (argument.size() > 1) line.sendLists.push_back(argument.substr(1));
    } else if (argument[0] != '-') {
      line.sendFiles.push_back(argument);
    } else if (StartsWithNoCase(argument, "-NO")) {
      line.duplicateList = argument.substr(3);
    } else if (StartsWithNoCase(argument, "-U")) {
      line.uploadDirectory = argument.substr(2);
      // "-U C:\WORK" typed by hand: the directory is the next argument.
      bool valueFollows = i + 1 < arguments.size() && !arguments[i + 1].empty() &&
                          arguments[i + 1][0] != '-' && arguments[i + 1][0] != '@';
      // Advancing i consumes the directory, which the loop would otherwise add to the files to
      // send.
      if (line.uploadDirectory.empty() && valueFollows) line.uploadDirectory = arguments[++i];
    } else if (StartsWithNoCase(argument, "-P")) {
      TakePort(argument.substr(2), line);
    } else {
      line.ignored.push_back(argument);
    }
  }
  return line;
}

}  // namespace hslink
