#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/file_system.h"
#include "pc/machine_file.h"

namespace hslink {

// The door's DOS paths on this host: the drives of the same machine file the
// door runs on, and the current directory the door started this program in.
class DosPaths {
 public:
  explicit DosPaths(const pc::MachineConfig& machine);

  // The host path a DOS path names (an 8.3 alias finds its long host name);
  // nothing when no drive maps it.
  std::optional<std::string> HostPathOf(std::string_view dosPath) const;

  // Whether the host path, with every symbolic link on the way followed,
  // ends inside the root of one of the drives. A path that does not exist
  // is inside none.
  bool InsideDrives(const std::string& hostPath) const;

 private:
  pc::dos::FileSystem files_;
  std::vector<std::filesystem::path> roots_;  // resolved as InsideDrives resolves
};

// The machine file the door runs on (TANDREL_MACHINE; built-in defaults
// without it). Its [serial] section is not this program's: the door holds
// the line that section names, and checking it here would find it taken.
// Throws pc::MachineFileError for a bad or unreadable file.
pc::MachineConfig LoadDoorMachine();

// The text of a machine file without its [serial] section; the other lines
// keep their numbers, so that a message still names the right line.
std::string WithoutSerialSection(std::string_view text);

// The lines of a list file the door wrote: CR LF or LF ends a line, blanks
// around a line are dropped, empty lines are skipped.
std::vector<std::string> ListLines(std::string_view bytes);

}  // namespace hslink
