#pragma once

#include "queues/queue_floor.h"
#include "queues/styled_text.h"

namespace queues {

// The top of the door's sub-menu screens: cleared, the local text in rows 1
// to 24, the banner, the title and the door time remaining, centred.
void StartMenuScreen(QueueFloor& floor, const StyledText& title);

}  // namespace queues
