#pragma once

#include <string_view>

#include "pc/dos/file_system.h"
#include "run/queue_records.h"

namespace transfer {

// Writes the node's send list at `path` afresh: whatever stands under that
// name is removed first and the list is made new, never written into a file
// someone else made. Each queued download's full path is a line of its own,
// in queue order; an empty queue gives an empty file. False when the file
// could not be made or a line not written whole.
bool WriteSendList(pc::dos::FileSystem& files, std::string_view path,
                   const queues::DownloadQueue& queue);

}  // namespace transfer
