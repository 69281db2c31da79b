/*
 * Walks the work directory with DOS find-first and find-next, resolving each match to a host path
 * before moving on.
 */
#include "transfer/received_files.h"

#include "format/path_text.h"
#include "transfer/clamped_sum.h"

namespace transfer {

std::deque<ReceivedFile> ReceivedFiles(pc::dos::FileSystem& files, std::string_view workDirectory) {
  std::deque<ReceivedFile> received;
  std::string directory = format::EnsureDirSlash(workDirectory);
  pc::dos::FindData found;
  for (uint16_t error = files.FindFirst(directory + "*.*", pc::dos::kArchive, found);
       error == pc::dos::kOk; error = files.FindNext(found)) {
    pc::dos::DosResult<std::string> host = files.HostPath(directory + found.name);
    if (!host.ok()) continue;
    // Adding 0 leaves the size alone; the call serves to fit it into the signed 32-bit field.
    received.push_back({found.name, host.value, ClampedSum(found.size, 0)});
  }
  return received;
}

}  // namespace transfer
