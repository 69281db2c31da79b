#pragma once

#include <string_view>

#include "queues/download_checks.h"
#include "queues/queue_floor.h"
#include "queues/styled_text.h"

namespace queues {

// The line that tells the caller how a download request went, without line
// end or padding; `bell` says whether a bell goes in front of it.
struct Outcome {
  StyledText line;
  bool bell = false;
};
Outcome DownloadOutcome(QueueFloor& floor, const DownloadCheck& check, std::string_view name);

// A line holding a bell, an empty line, the text and the "Press any key"
// line, an empty line, then the wait: the endings of the dialogues.
void SendEnding(QueueFloor& floor, const StyledText& text, int waitSeconds);

// "     " + firstName + rest: the first name yellow, the rest bright white.
StyledText AddressedLine(QueueFloor& floor, std::string_view rest);

}  // namespace queues
