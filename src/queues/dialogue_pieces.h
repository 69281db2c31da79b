#pragma once

#include <string_view>

#include "queues/queue_floor.h"

namespace queues {

// The pieces the download and upload dialogues share.
void SendDialogueTitle(QueueFloor& floor, std::string_view title, char mark);
void SendNamePrompt(QueueFloor& floor, int number, std::string_view question);
void SendInvalidName(QueueFloor& floor, std::string_view name);
void SendCheckingProgress(QueueFloor& floor);

}  // namespace queues
