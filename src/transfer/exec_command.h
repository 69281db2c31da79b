#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace transfer {

// A command line split for EXEC: the program and its parameter text.
struct ExecCommand {
  std::string program;
  std::string parameters;  // with its leading blank, as the command tail holds it
};

// An empty command forces the shell: COMSPEC with "/C " and the command.
// Otherwise the program runs up to the first blank and the parameters start
// with that blank. Each part holds at most 127 characters.
ExecCommand SplitCommand(std::string_view command, bool useShell,
                         const std::optional<std::string>& comspec);

// What of the two fits the EXEC parameter block: a NUL-terminated program
// name of at most 63 characters, and a command tail of at most 126.
ExecCommand CutForExecBlock(const ExecCommand& command);

}  // namespace transfer
