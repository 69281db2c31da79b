#pragma once

#include <string_view>

#include "pc/dos/file_system.h"
#include "run/door_state.h"

namespace transfer {

inline constexpr std::string_view kSendListName = "FILES.2GO";

// Writes doorDirectory + "FILES.2GO": each queued download's full path on a
// line of its own, in queue order; an empty queue gives an empty file. False
// when the file could not be created or a line not written whole.
bool WriteSendList(pc::dos::FileSystem& files, std::string_view doorDirectory,
                   const run::DownloadQueue& queue);

}  // namespace transfer
