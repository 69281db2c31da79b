// Upload menu A: the caller announces names, each refused when it is no file
// name, barred or already on the BBS, and otherwise queued with its description.
#include <string>

#include "bbs/area_listing.h"
#include "bbs/name_lists.h"
#include "format/text.h"
#include "queues/dialogue_pieces.h"
#include "queues/dialogues.h"
#include "queues/download_outcomes.h"
#include "queues/file_name_rule.h"
#include "queues/queue_entries.h"
#include "term/palette.h"

namespace queues {
namespace {

constexpr size_t kRefusalWidth = 70;

// Tested on entry and again before each name, so a queue filled to kMaxQueueEntries ends the
// dialogue without another prompt.
bool UploadQueueFull(QueueFloor& floor) {
  return floor.state.UploadQueue.count >= kMaxQueueEntries;
}

void SendUploadLimitEnding(QueueFloor& floor) {
  SendEnding(floor, AddressedLine(floor, ", you have queued the maximum files allowed for upload!"),
             10);
}

void SendBarred(QueueFloor& floor, std::string_view name) {
  StyledText line;
  line.Add(term::BlinkingLightRed(), "Whoops!  ")
      .Add(term::Yellow(), name)
      .Add(term::BrightWhite(), " has been barred from upload!  Please try again.");
  floor.terminal().SendLine(line.PaddedTo(floor.ansi(), kRefusalWidth));
  floor.terminal().SendLine("");
}

void SendDuplicate(QueueFloor& floor) {
  StyledText line;
  line.Add(term::BlinkingLightRed(), "Whoops!")
      .Add(term::BrightWhite(), "  I found a file by that name here already!  Please try again.");
  floor.terminal().SendLine(line.Render(floor.ansi()));
  floor.terminal().SendLine("");
}

// The ruler stands over the answer: both the text before it and the prompt
// are 31 columns wide.
std::string ReadDescription(QueueFloor& floor) {
  using namespace term;
  // The 45-column scale starts in column 32, so a digit read above the answer gives its length:
  // the 0 of 10 stands over the tenth character.
  StyledText ruler;
  ruler.Add(Green(), "Start with '")
      .Add(BrightWhite(), "\\")
      .Add(Green(), "' for SysOp Only  ")
      .Add(Brown(), "1---+---10----+---20----+---30----+---40----|");
  StyledText prompt;
  prompt.Add(Magenta(), "            File description?  ").Add(BrightWhite(), "");
  floor.terminal().SendLine(ruler.Render(floor.ansi()));
  floor.terminal().SendText(prompt.Render(floor.ansi()));
  return floor.terminal().ReadLine(static_cast<int>(kMaxDescription), false);
}

// Dereferences the heap and the file areas, so both must be set before a name is asked for.
bool IsHeldByBbs(QueueFloor& floor, std::string_view name) {
  return bbs::IsDuplicateName(floor.machine.files(), *floor.state.heap, *floor.state.fileAreas,
                              name);
}

}  // namespace

// Ends in two ways: an empty name or description leaves quietly, while a full queue, found on
// entry or reached in the loop, gets the limit message.
void AddFilesToUploadQueue(QueueFloor& floor) {
  if (UploadQueueFull(floor)) {
    SendUploadLimitEnding(floor);
    return;
  }
  SendDialogueTitle(floor, " Adding Files To Upload Queue ", '\x1E');
  term::Terminal& caller = floor.terminal();
  while (!UploadQueueFull(floor)) {
    // With two files queued this asks for number 3; a refused name leaves the count alone, so the
    // same number is asked for again.
    SendNamePrompt(floor, floor.state.UploadQueue.count + 1, "upload");
    std::string name = caller.ReadLine(static_cast<int>(kMaxUploadName), true);
    if (name.empty()) return;
    // The name's form is settled first, so a malformed name costs neither the progress text nor
    // the two lookups.
    if (!IsValidFileName(name)) {
      SendInvalidName(floor, name);
      continue;
    }
    SendCheckingProgress(floor);
    if (bbs::IsBarredName(floor.state.barredNames, name)) {
      SendBarred(floor, name);
      continue;
    }
    if (IsHeldByBbs(floor, name)) {
      SendDuplicate(floor);
      continue;
    }
    std::string description = ReadDescription(floor);
    // The name is queued only together with its description, so leaving here drops the name just
    // accepted.
    if (description.empty()) return;
    // Recasing comes before the final cut, so the queued text stays within kMaxDescription
    // whatever length it returns.
    if (floor.state.SystemRecord.properCaseDescriptions) {
      description = format::CutText(bbs::CaseDescription(floor.state.upcaseWords, description),
                                    kMaxDescription);
    }
    caller.SendLine("");
    caller.SendLine("");
    AppendUpload(floor.state.UploadQueue, name, description);
  }
  SendUploadLimitEnding(floor);
}

}  // namespace queues
