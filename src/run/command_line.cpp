#include "run/command_line.h"

#include <algorithm>
#include <string>
#include <vector>

#include "format/text.h"
#include "pc/dos/text_file.h"
#include "pc/runtime_failure.h"

namespace run {
namespace {

constexpr size_t kMaxCommandLine = 255;
constexpr size_t kDropDirectoryLength = 67;

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string SearchForm(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = c == '-' ? '/' : AsciiUpper(c);
  return result;
}

bool IsValueEnd(char c) {
  return c == ' ' || c == '-' || c == '/';
}

// Which positions lie inside quotes. A quoted value (a host path such as
// "/srv/bbs/l/") holds no switch, even where its text reads like one.
std::vector<bool> QuotedPositions(std::string_view text) {
  std::vector<bool> quoted(text.size(), false);
  bool inside = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"' || text[i] == '\'') inside = !inside;
    quoted[i] = inside;
  }
  return quoted;
}

// The position of the first occurrence of the switch outside quotes that the
// delimiter after it accepts; npos when none does.
size_t FindSwitch(std::string_view commandLine, std::string_view name, bool wantsValue) {
  if (name.empty()) return std::string::npos;
  std::string text = SearchForm(commandLine);
  std::string wanted = SearchForm(name);
  std::vector<bool> quoted = QuotedPositions(commandLine);
  for (size_t p = text.find(wanted); p != std::string::npos; p = text.find(wanted, p + 1)) {
    if (quoted[p]) continue;
    size_t after = p + wanted.size();
    if (after == text.size()) return p;
    char next = text[after];
    if (!wantsValue && (next == ' ' || next == '/')) return p;
    if (wantsValue && (next == ':' || next == '=')) return p;
  }
  return std::string::npos;
}

}  // namespace

CommandLine::CommandLine(std::string_view text) : text_(format::CutText(text, kMaxCommandLine)) {}

bool CommandLine::SwitchPresent(std::string_view name) const {
  size_t p = FindSwitch(text_, name, false);
  if (p == std::string::npos) return false;
  size_t after = p + name.size();
  if (after == text_.size()) return true;
  return std::string_view(" \"'-/:=").find(text_[after]) != std::string_view::npos;
}

std::string CommandLine::SwitchValue(std::string_view name) const {
  size_t p = FindSwitch(text_, name, true);
  if (p == std::string::npos) return {};
  size_t i = p + name.size();
  if (i >= text_.size() || IsValueEnd(text_[i])) return {};
  if (text_[i] == ':' || text_[i] == '=') ++i;
  std::string value;
  bool quoted = false;
  for (; i < text_.size(); ++i) {
    char c = text_[i];
    if (c == '"' || c == '\'') {
      quoted = !quoted;
    } else {
      value += c;
    }
    if (!quoted && i + 1 < text_.size() && IsValueEnd(text_[i + 1])) break;
  }
  return value;
}

void CommandLine::AppendLine(std::string_view line) {
  text_ = format::CutText(text_ + " " + std::string(line), kMaxCommandLine);
}

CommandLine BuildCommandLine(pc::Machine& machine) {
  CommandLine commandLine(machine.commandTail());
  std::string fileName = commandLine.SwitchValue("/CmdLine");
  if (fileName.empty()) return commandLine;
  pc::dos::TextFile file(machine.files());
  if (file.OpenRead(fileName) != pc::dos::kOk) return commandLine;
  std::string line;
  while (true) {
    pc::dos::DosResult<bool> read = file.ReadLine(line);
    // The runtime library's text input has no way to hand a read error back.
    if (!read.ok()) pc::RaiseRuntimeError(read.error);
    if (!read.value) break;
    commandLine.AppendLine(line);
  }
  return commandLine;
}

std::string DropFileDirectory(const CommandLine& commandLine) {
  return format::CutText(commandLine.SwitchValue("/DAT"), kDropDirectoryLength);
}

std::string DropFileDirectoryBeforeStart(pc::Machine& machine) {
  try {
    return DropFileDirectory(BuildCommandLine(machine));
  } catch (const pc::RuntimeFailure&) {
    // The /CmdLine file cannot be read: the door meets that again when it
    // starts and ends on it there, as it always has. Until then the
    // command tail alone names the directory.
    return DropFileDirectory(CommandLine(machine.commandTail()));
  }
}

}  // namespace run
