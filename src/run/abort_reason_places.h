#pragma once

#include <string>
#include <string_view>

#include "pc/dos/file_system.h"
#include "pc/machine.h"
#include "term/abort_reason.h"

namespace run {

struct DoorState;

// The host path a DOS path leads to, as far as the host has it: the part that
// exists mapped through the drives, the rest as the door spelt it. A drive
// that no host directory stands for leaves the DOS path as it is.
std::string HostPathTried(const pc::dos::FileSystem& files, std::string_view dosPath);

// For an abort over a file the door could not read or write, the host places
// it tried, in parentheses after two blanks, for the line on standard error
// ("  (/srv/bbs/SF/SFEVENTS.DAT: not found)"); empty for the other reasons.
// The log keeps the door's own text: this is for the SysOp at the host.
std::string AbortPlaceText(term::AbortReason reason, const DoorState& state, pc::Machine& machine);

// What a run without a single switch adds when it found no drop file: it
// was most likely started by hand, not by a BBS. Empty otherwise.
std::string AbortHintText(term::AbortReason reason, const DoorState& state);

}  // namespace run
