#pragma once

#include <cstdint>
#include <string_view>

#include "pc/dos/file_system.h"
#include "run/door_state.h"

namespace queues {

enum class DownloadCheckResult {
  Accepted,
  NotFound,
  EmptyFile,
  AreaNotAllowed,
  NotEnoughBytes,
  NotEnoughTime,
  DailyLimitReached,
  // The queue's 100 slots are all in use (the daily limit may allow more).
  QueueFull,
};

struct DownloadCheck {
  DownloadCheckResult result = DownloadCheckResult::NotFound;
  int area = 0;         // the area that decided (AreaNotAllowed, Accepted)
  int32_t size = 0;     // Accepted
  int32_t seconds = 0;  // Accepted: the file's estimated sending time
};

// What the checks read of the door besides the queue: the areas, the disk,
// the day's limits and the caller's time.
struct DownloadRules {
  run::DoorState& state;
  pc::dos::FileSystem& files;
  int32_t secondsLeft = 0;  // on TimeLeftTimer now
};

// The queued files would leave less than two minutes of the caller's time.
bool QueueTimeExhausted(const DownloadQueue& queue, int32_t secondsLeft);

// Looks for `name` in every area in number order; the first area holding it
// decides, whether or not the caller may download from it. Checks size,
// access, the day's byte limit and the time, in that order; stores the path
// only when all pass, and otherwise leaves the queue exactly as it was.
DownloadCheck RequestDownloadByName(const DownloadRules& rules, std::string_view name);

// A file the name search found: size, access, the day's file limit and the
// time, in that order (no byte limit).
DownloadCheck AcceptFoundFile(const DownloadRules& rules, int area, std::string_view name,
                              int32_t size);

// True when an ordinary file of that name is in `directory` (an area's
// directory, ending in a backslash); its size in `size`.
bool FindOrdinaryFile(pc::dos::FileSystem& files, std::string_view directory, std::string_view name,
                      int32_t& size);

}  // namespace queues
