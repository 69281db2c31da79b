#pragma once

#include <string>
#include <vector>

namespace hslink {

// What the door (or a SysOp by hand) asked for. Paths are DOS paths, as given.
struct CommandLine {
  int port = 1;                        // -P: informational, the line is stdin/stdout
  std::string uploadDirectory;         // -U; empty: the current directory
  std::vector<std::string> sendLists;  // @FILE: one path to send a line
  std::vector<std::string> sendFiles;  // bare arguments: paths to send
  std::string duplicateList;           // -NO: area directories, one a line
  std::vector<std::string> ignored;    // options this program has no use for
};

// Options start with "-" and are read without regard to case; a value follows
// its letter with no blank (-UC:\WORK), as the door writes it. An option this
// program does not know is kept in `ignored`, never an error, so that a
// command line written for another transfer program still runs.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace hslink
