#pragma once

#include "queues/queue_floor.h"

namespace queues {

// Download menu A: names typed one after another, each looked up and checked.
void SelectFilesForDownload(QueueFloor& floor);
// Upload menu A: names announced one by one, each with its description.
void AddFilesToUploadQueue(QueueFloor& floor);
// Download menu F: every area searched for a wildcard name, each find offered.
void FindFileByName(QueueFloor& floor);

// Download and upload menu L and E.
void ListDownloadQueue(QueueFloor& floor);
void ListUploadQueue(QueueFloor& floor);
void EditDownloadQueue(QueueFloor& floor);
void EditUploadQueue(QueueFloor& floor);

}  // namespace queues
