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
  // Uploads that are archives get their FILE_ID.DIZ (or DESC.SDI) listed.
  bool ArchiveDescriptions = false;  // DIZ
  // The SysOp's program run on every received file before it is placed,
  // with its arguments, case as written; empty: none.
  std::string UploadTest;      // TEST=, up to 255
  int UploadTestSeconds = 60;  // TESTTIME=, 1 to 86400
};

// The configuration file's name from the /C value.
std::string ConfigFileNameFrom(std::string_view switchValue);

// One line of the file (at most 79 characters of it are looked at, but for
// TEST=). Every key the line holds takes effect; text that is no key is
// ignored. False when the line holds no key. DIZ, TEST= and TESTTIME= count
// only at the start of their line, and a TEST= line is no other key: a
// program's path may well hold NOBEEP or DEST= as letters.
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
