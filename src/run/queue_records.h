#pragma once

// The records of the caller's queues. They belong to the queue floor, which
// fills and edits them, and the transfer reads and settles them; but the run's
// DoorState holds them for the whole visit and run is below both, so they sit
// here, in a header of their own that holds nothing of the run, in the queue
// floor's namespace.

#include <cstdint>
#include <string>
#include <vector>

namespace queues {

// One announced (or received) upload.
struct UploadEntry {
  std::string fileName;  // up to 12
  int32_t fileSize = 0;
  std::string description;  // up to 45; a leading backslash: for the SysOp only
};

// What the caller chose to download since the last transfer.
struct DownloadQueue {
  std::vector<std::string> paths;  // up to 100 full names, in queuing order
  int16_t count = 0;
  int32_t queuedBytes = 0;
  int32_t estimatedSeconds = 0;
  int16_t downloadsCountedToday = 0;
};

// The uploads the caller announced.
struct UploadQueue {
  std::vector<UploadEntry> entries;  // up to 100
  int16_t count = 0;
};

}  // namespace queues
