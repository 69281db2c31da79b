/*
 * Splits a command line into program and parameter text, and cuts such a pair to what an EXEC call
 * can carry.
 */
#include "transfer/exec_command.h"

namespace transfer {
namespace {

constexpr size_t kMostPartCharacters = 127;
constexpr size_t kMostProgramName = 63;
constexpr size_t kMostCommandTail = 126;

std::string Cut(std::string_view text, size_t most) {
  return std::string(text.substr(0, most));
}

}  // namespace

ExecCommand SplitCommand(std::string_view command, bool useShell,
                         const std::optional<std::string>& comspec) {
  if (command.empty()) useShell = true;
  ExecCommand split;
  if (useShell) {
    split.program = Cut(comspec.value_or(""), kMostPartCharacters);
    // The cut includes the three characters of "/C ", so at most 124 of the command remain. With
    // an empty command the shell gets no parameters.
    if (!command.empty()) split.parameters = Cut("/C " + std::string(command), kMostPartCharacters);
    return split;
  }
  // "TEST.EXE -a b" gives "TEST.EXE" and " -a b"; without a blank the whole text is the program.
  size_t blank = command.find(' ');
  split.program = Cut(command.substr(0, blank), kMostPartCharacters);
  if (blank != std::string_view::npos) {
    split.parameters = Cut(command.substr(blank), kMostPartCharacters);
  }
  return split;
}

ExecCommand CutForExecBlock(const ExecCommand& command) {
  return {Cut(command.program, kMostProgramName), Cut(command.parameters, kMostCommandTail)};
}

}  // namespace transfer
