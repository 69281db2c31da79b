#pragma once

#include "queues/queue_floor.h"
#include "run/floor_commands.h"

namespace queues {

// The download and upload menus. U and D switch between them without
// nesting: quitting either, or choosing S, always ends in the main menu,
// however often the caller switched. S is answered there: the transfer is
// a floor above this one.
run::MenuEnd DownloadMenu(QueueFloor& floor);
run::MenuEnd UploadMenu(QueueFloor& floor);

}  // namespace queues
