#pragma once

#include <string>
#include <string_view>

#include "pc/machine.h"

namespace run {

// The door's command line: the DOS command tail, extended by the lines of the
// /CmdLine file, at most 255 characters. Built once, never changed afterwards.
class CommandLine {
 public:
  CommandLine() = default;
  explicit CommandLine(std::string_view text);

  const std::string& text() const { return text_; }

  // name with its leading '/', e.g. "/L"; '-' works as '/', case is ignored.
  bool SwitchPresent(std::string_view name) const;
  // The value after "name:" or "name="; empty when absent or without a value.
  std::string SwitchValue(std::string_view name) const;

  // CommandLine + " " + line, cut at 255 characters.
  void AppendLine(std::string_view line);

 private:
  std::string text_;
};

// The command tail, then the /CmdLine file's lines. A file that cannot be
// opened is ignored; a read error ends the program with a runtime error.
// Called first among the support layers.
CommandLine BuildCommandLine(pc::Machine& machine);

// The DOS directory the door reads its drop file from: the /DAT value, cut
// to the 67 characters the door keeps; empty: the current directory.
std::string DropFileDirectory(const CommandLine& commandLine);
// The same, for the machine before the door runs (it finds DOOR32.SYS there).
std::string DropFileDirectoryBeforeStart(pc::Machine& machine);

}  // namespace run
