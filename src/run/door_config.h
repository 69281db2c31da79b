#pragma once

#include <string>
#include <string_view>

#include "pc/machine.h"

namespace run {

// The SysOp's settings from the configuration file, fixed for the run.
struct DoorConfig {
  std::string BbsName;                      // up to 50, case as written
  std::string LogFileName = "CALLERS.TMP";  // up to 79, upper case
  std::string UploadDirectory;              // up to 67, upper case, ends in a separator once set
  bool NoBeep = false;
  bool AllowLogoff = true;
  bool DupeCheck = true;
  bool FreeDownloads = false;
  bool SwapOut = true;
};

// The configuration file's name from the /C value.
std::string ConfigFileNameFrom(std::string_view switchValue);

// One line of the file (at most 79 characters of it are looked at). Every key
// the line holds takes effect; text that is no key is ignored. False when the
// line holds no key.
bool ApplyConfigLine(DoorConfig& config, std::string_view line);

// The first word of a line, as the door sees it (the first 79 characters,
// without the comment and the blanks around it); empty for a blank line.
std::string IgnoredWordOf(std::string_view line);

// Finds the file (as named, in the door's directory, on the PATH) and reads
// it into config. False when it is not found or cannot be read: the door
// cannot run without it. Each line that holds no key leaves a notice for the
// SysOp naming the file, the line and its first word.
bool ReadDoorConfig(pc::Machine& machine, std::string_view configFileName,
                    std::string_view doorDirectory, DoorConfig& config);

}  // namespace run
