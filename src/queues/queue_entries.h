#pragma once

#include <cstddef>
#include <string_view>

#include "run/queue_records.h"

namespace queues {

inline constexpr int kMaxQueueEntries = 100;
inline constexpr size_t kMaxUploadName = 12;
inline constexpr size_t kMaxDescription = 45;

// Takes entry n (1 to count) out. The file's bytes and time stay counted
// until the next transfer; its place in the day's file count comes back.
void RemoveDownload(DownloadQueue& queue, int n);

// A new announced upload behind the others (its size 0 until received).
// False, and nothing stored, when the queue already holds 100.
bool AppendUpload(UploadQueue& queue, std::string_view fileName, std::string_view description);
void RemoveUpload(UploadQueue& queue, int n);

// After a transfer: both queues empty and the transfer totals back to 0.
// The day's file count keeps every file queued in this run.
void ClearQueues(DownloadQueue& downloads, UploadQueue& uploads);

}  // namespace queues
