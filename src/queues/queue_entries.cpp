/*
 * Removes, appends and clears queue entries, changing each count together with its vector. Entry
 * numbers start at 1, and a number outside the queue changes nothing.
 */
#include "queues/queue_entries.h"

namespace queues {

void RemoveDownload(DownloadQueue& queue, int n) {
  // Count and vector are separate fields, so both bounds are tested before the erase.
  if (n < 1 || n > queue.count || static_cast<size_t>(n) > queue.paths.size()) return;
  queue.paths.erase(queue.paths.begin() + (n - 1));
  queue.paths.shrink_to_fit();
  --queue.count;
  --queue.downloadsCountedToday;
}

bool AppendUpload(UploadQueue& queue, std::string_view fileName, std::string_view description) {
  if (queue.count >= kMaxQueueEntries) return false;
  // Overlong text is cut, not refused: a 50-character description keeps its first 45.
  queue.entries.push_back({std::string(fileName.substr(0, kMaxUploadName)), 0,
                           std::string(description.substr(0, kMaxDescription))});
  ++queue.count;
  return true;
}

void RemoveUpload(UploadQueue& queue, int n) {
  if (n < 1 || n > queue.count || static_cast<size_t>(n) > queue.entries.size()) return;
  queue.entries.erase(queue.entries.begin() + (n - 1));
  queue.entries.shrink_to_fit();
  --queue.count;
}

void ClearQueues(DownloadQueue& downloads, UploadQueue& uploads) {
  downloads.paths.clear();
  downloads.paths.shrink_to_fit();
  downloads.count = 0;
  downloads.queuedBytes = 0;
  downloads.estimatedSeconds = 0;
  uploads.entries.clear();
  uploads.entries.shrink_to_fit();
  uploads.count = 0;
}

}  // namespace queues
