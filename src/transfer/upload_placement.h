#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pc/machine.h"
#include "run/door_state.h"
#include "transfer/copy_file.h"
#include "transfer/received_files.h"

namespace transfer {

// Whether the name is one of the files the door itself reads, writes or runs
// (the transfer program, the configuration, the send lists, the swap files,
// the logs and listings, its own scratch names): an upload must never stand
// under such a name, wherever it would go.
bool IsDoorFileName(std::string_view name, const run::DoorState& state, pc::Machine& machine);

// Whether DOS will not give a file's bytes under the path: it takes the name
// for a character device (NUL, CON.TXT, COM1.TXT, CLOCK$), or refuses to open
// it. No file can be read or filed under such a name.
bool UnreadableAs(pc::dos::FileSystem& files, std::string_view path);

// How filing one received file into one directory went.
struct Filed {
  bool placed = false;
  uint16_t copyResult = kCopied;  // the last CopyFile result, 0 when none ran
};

// Files `file` into `directory` under its 8.3 name, or leaves it where it is.
// The name is claimed with an empty file that cannot be made over anything
// standing there (under any of its names); the copy goes to the node's
// scratch name in that directory, is committed to the disk, and only then
// takes the claimed name in one rename: so the name never shows a partial
// file, on whichever file system the directory is. The received file goes
// only once its copy stands.
Filed FileInto(pc::dos::FileSystem& files, CopyFileCalls& copyCalls, std::span<uint8_t> buffer,
               uint8_t openMode, const ReceivedFile& file, std::string_view directory,
               uint8_t nodeNumber);

}  // namespace transfer
