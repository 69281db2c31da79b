#pragma once

#include "queues/queue_floor.h"

namespace queues {

// The download and upload menus. U and D switch between them without
// nesting: quitting either, or starting the transfer, always ends in the main
// menu, however often the caller switched.
void DownloadMenu(QueueFloor& floor);
void UploadMenu(QueueFloor& floor);

}  // namespace queues
