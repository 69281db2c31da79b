#include "queues/download_checks.h"

#include <algorithm>
#include <limits>
#include <string>

#include "queues/queue_entries.h"
#include "queues/transfer_estimate.h"

namespace queues {
namespace {

// The time every queued file would leave the caller, with two minutes kept
// back for the transfer's start and end.
constexpr int32_t kReserveSeconds = 120;

int32_t SizeOf(uint32_t bytes) {
  return static_cast<int32_t>(
      std::min<uint32_t>(bytes, static_cast<uint32_t>(std::numeric_limits<int32_t>::max())));
}

struct Totals {
  int16_t count;
  int16_t downloadsCountedToday;
  int32_t queuedBytes;
  int32_t estimatedSeconds;
};

// The name search has no byte limit: a hundred large files must not wrap the
// totals round to small ones.
int32_t SaturatingSum(int32_t a, int32_t b) {
  int64_t sum = static_cast<int64_t>(a) + b;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The end of both checks: add tentatively, take everything back when the
// time does not allow it, else store the path.
DownloadCheck AddIfTimeAllows(const DownloadRules& rules, int area, const std::string& path,
                              int32_t size) {
  DownloadQueue& queue = rules.state.DownloadQueue;
  if (queue.count >= kMaxQueueEntries) return {DownloadCheckResult::QueueFull, area, 0, 0};
  const Totals before{queue.count, queue.downloadsCountedToday, queue.queuedBytes,
                      queue.estimatedSeconds};
  int32_t estimate = EstimateTransferSeconds(size, rules.state.charsPerSecond);
  ++queue.count;
  ++queue.downloadsCountedToday;
  queue.queuedBytes = SaturatingSum(queue.queuedBytes, size);
  queue.estimatedSeconds = SaturatingSum(queue.estimatedSeconds, estimate);
  if (QueueTimeExhausted(queue, rules.secondsLeft)) {
    queue.count = before.count;
    queue.downloadsCountedToday = before.downloadsCountedToday;
    queue.queuedBytes = before.queuedBytes;
    queue.estimatedSeconds = before.estimatedSeconds;
    return {DownloadCheckResult::NotEnoughTime, area, 0, 0};
  }
  queue.paths.push_back(path);
  return {DownloadCheckResult::Accepted, area, size, estimate};
}

std::string AreaDirectory(const DownloadRules& rules, int area) {
  return rules.state.fileAreas->area(area).directory.Read(*rules.state.heap);
}

}  // namespace

bool QueueTimeExhausted(const DownloadQueue& queue, int32_t secondsLeft) {
  return static_cast<int64_t>(secondsLeft) - kReserveSeconds <= queue.estimatedSeconds;
}

bool FindOrdinaryFile(pc::dos::FileSystem& files, std::string_view directory, std::string_view name,
                      int32_t& size) {
  // An area without a directory (its text did not fit the heap) holds
  // nothing: the bare name would search the current directory instead.
  if (directory.empty() || name.empty()) return false;
  std::string path(directory);
  path += name;
  pc::dos::FindData found;
  if (files.FindFirst(path, 0, found) != pc::dos::kOk) return false;
  size = SizeOf(found.size);
  return true;
}

DownloadCheck RequestDownloadByName(const DownloadRules& rules, std::string_view name) {
  const bbs::FileAreaTable& areas = *rules.state.fileAreas;
  for (int area = 1; area <= areas.areaCount; ++area) {
    std::string directory = AreaDirectory(rules, area);
    int32_t size = 0;
    if (!FindOrdinaryFile(rules.files, directory, name, size)) continue;
    if (size == 0) return {DownloadCheckResult::EmptyFile, area, 0, 0};
    if (!areas.area(area).accessible) return {DownloadCheckResult::AreaNotAllowed, area, 0, 0};
    int64_t wanted = static_cast<int64_t>(rules.state.DownloadQueue.queuedBytes) + size;
    if (wanted > rules.state.dailyByteLimit)
      return {DownloadCheckResult::NotEnoughBytes, area, 0, 0};
    return AddIfTimeAllows(rules, area, directory + std::string(name), size);
  }
  return {DownloadCheckResult::NotFound, 0, 0, 0};
}

DownloadCheck AcceptFoundFile(const DownloadRules& rules, int area, std::string_view name,
                              int32_t size) {
  if (size == 0) return {DownloadCheckResult::EmptyFile, area, 0, 0};
  if (!rules.state.fileAreas->area(area).accessible) {
    return {DownloadCheckResult::AreaNotAllowed, area, 0, 0};
  }
  if (rules.state.DownloadQueue.downloadsCountedToday >= rules.state.dailyFileLimit) {
    return {DownloadCheckResult::DailyLimitReached, area, 0, 0};
  }
  return AddIfTimeAllows(rules, area, AreaDirectory(rules, area) + std::string(name), size);
}

}  // namespace queues
