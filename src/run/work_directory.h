#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bbs/door_log.h"
#include "pc/dos/file_system.h"

namespace run {

// The node number as the node's own file names carry it: at least two digits.
std::string NodeNumberText(uint8_t nodeNumber);

// The node's scratch directory: doorDirectory + "TDLTR" + the node number as
// at least two digits + ".WRK".
std::string WorkDirectoryFor(std::string_view doorDirectory, uint8_t nodeNumber);

// The node's own send list, doorDirectory + "FILES" + node + ".2GO": every
// node shares the door directory, and must never send another's list.
std::string SendListFor(std::string_view doorDirectory, uint8_t nodeNumber);

// The node's own swap file, "TDLTR" + node + ".SWP", in TEMP, or TMP when
// TEMP is empty or unset, or else in the current directory: the nodes share
// TEMP as they share the door directory.
std::string SwapFileFor(std::string_view temp, std::string_view tmp, uint8_t nodeNumber);

// Where an upload goes that the upload directory will not take: a folder of
// the door directory, so that no upload ever stands among the files the door
// reads or runs.
std::string FallbackDirectoryFor(std::string_view doorDirectory);

// Where the door keeps for the SysOp what it found but could not file: what
// an ended run left in a work directory, names no directory can take.
std::string KeptDirectoryFor(std::string_view doorDirectory);

// Deletes every normal file (no hidden, system or directory attribute) in the
// directory; the directory stays. Files that will not go are left.
void DeleteNormalFiles(pc::dos::FileSystem& files, std::string_view directory);

// Creates the directory unless an earlier run left it. What such a run left
// in it is not deleted: KeepLeftovers takes it once the SysOp's log is known.
void PrepareWorkDirectory(pc::dos::FileSystem& files, std::string_view directory);

// The SysOp's note for what is kept: HEYSYSOP.LOG in the system directory.
struct KeptNotes {
  bbs::DoorLog& log;
  std::string systemDirectory;
  uint8_t nodeNumber = 0;
};

// Moves the host file or directory at hostPath into keptDirectory (never
// over anything there) and notes it for the SysOp with its size and time.
// Returns the DOS path it is kept under, or nothing when it could not move.
std::optional<std::string> KeepForSysOp(pc::dos::FileSystem& files, const std::string& hostPath,
                                        std::string_view keptDirectory, std::string_view reason,
                                        const KeptNotes& notes);

// Moves everything an earlier run left in the work directory (received
// files, the transfer program's staging directories, hidden or not) into
// keptDirectory, each noted for the SysOp. Returns how many were kept.
int KeepLeftovers(pc::dos::FileSystem& files, std::string_view workDirectory,
                  std::string_view keptDirectory, const KeptNotes& notes);

}  // namespace run
