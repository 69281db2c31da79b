// Download menu F: every area searched for a wildcard name; each file found is
// offered, and the caller takes it, skips it or stops.
#include <algorithm>
#include <cstdint>
#include <string>

#include "format/number_picture.h"
#include "format/path_text.h"
#include "format/text.h"
#include "queues/area_search.h"
#include "queues/caller_keys.h"
#include "queues/dialogues.h"
#include "queues/download_outcomes.h"
#include "term/palette.h"

namespace queues {
namespace {

void SendSearching(QueueFloor& floor, const std::string& pattern) {
  StyledText text;
  text.Add(term::BrightWhite(), "Searching for ")
      .Add(term::BlinkingYellow(), pattern)
      .Add(term::BrightWhite(), ".  Please wait, " + floor.firstName() + " ...\r");
  floor.terminal().SendLine("");
  floor.terminal().SendText(text.Render(floor.ansi()));
  floor.terminal().SendLine("");
}

void SendOffer(QueueFloor& floor, const pc::dos::FindData& found, int area) {
  using namespace term;
  StyledText text;
  text.Add(BrightWhite(), "Found: ")
      .Add(Yellow(), found.name)
      .Add(BrightWhite(), " in Area #")
      .Add(Yellow(), format::NumberText(area))
      .Add(BrightWhite(), ".  Add this to your download queue? [")
      .Add(Yellow(), "Y")
      .Add(BrightWhite(), "/")
      .Add(Yellow(), "n")
      .Add(BrightWhite(), "]  ");
  floor.terminal().SendText(text.Render(floor.ansi()));
}

void SendContinueQuestion(QueueFloor& floor, const std::string& pattern) {
  using namespace term;
  StyledText text;
  text.Add(LightCyan(), "Continue to search for ")
      .Add(Yellow(), pattern)
      .Add(LightCyan(), "? [")
      .Add(Yellow(), "Y")
      .Add(LightCyan(), "/")
      .Add(Yellow(), "n")
      .Add(LightCyan(), "]  ");
  floor.terminal().SendText(text.Render(floor.ansi()));
}

// The capital Y in the prompts marks the default: OfferFound counts Enter as yes, and whatever
// else comes back, N and Esc included, as no.
uint8_t ReadYesOrNo(QueueFloor& floor) {
  uint8_t key = ReadOneOf(floor, "YN\r\x1B");
  floor.terminal().RestartInactivityTimer();
  return key;
}

// The verdict on the file is only shown to the caller, not handed back, so the search goes on the
// same way whether or not the file was accepted.
void TakeFoundFile(QueueFloor& floor, int area, const pc::dos::FindData& found) {
  // Sizes too large for a signed 32-bit number are held at its maximum. A plain cast could turn
  // them negative: 3,000,000,000 would become -1,294,967,296.
  int32_t size = static_cast<int32_t>(std::min<uint32_t>(found.size, INT32_MAX));
  DownloadCheck check = AcceptFoundFile(floor.Rules(), area, found.name, size);
  Outcome outcome = DownloadOutcome(floor, check, found.name);
  if (outcome.bell) floor.terminal().SendText("\a");
  floor.terminal().SendLine(outcome.line.Render(floor.ansi()));
}

// One file found: offered, then the question whether to go on.
bool OfferFound(QueueFloor& floor, int area, const pc::dos::FindData& found,
                const std::string& pattern) {
  SendOffer(floor, found, area);
  uint8_t take = ReadYesOrNo(floor);
  floor.terminal().SendLine("");
  if (take == 'Y' || take == '\r') TakeFoundFile(floor, area, found);
  // Asked after a skipped file too: declining one file does not end the search.
  SendContinueQuestion(floor, pattern);
  uint8_t more = ReadYesOrNo(floor);
  floor.terminal().SendText("\r\n");
  floor.terminal().SendLine("");
  return more == 'Y' || more == '\r';
}

}  // namespace

void FindFileByName(QueueFloor& floor) {
  using namespace term;
  StyledText prompt;
  // The last piece has no text and is there for its colour: in the colour form it leaves bright
  // white set after the question.
  prompt.Add(LightCyan(), "File name to search for (ie. ")
      .Add(BrightWhite(), "SF3*.*")
      .Add(LightCyan(), ")?  ")
      .Add(BrightWhite(), "");
  floor.terminal().SendLine("");
  floor.terminal().SendLine("");
  floor.terminal().SendText(prompt.Render(floor.ansi()));
  std::string answer = floor.terminal().ReadLine(12, true);
  // An empty answer goes back to the menu before anything is searched.
  if (answer.empty()) return;
  // The cut comes last because adding an extension can make a 12-character answer too long again.
  std::string pattern = format::CutText(format::WithDefaultExtension(answer, "ZIP"), 12);
  SendSearching(floor, pattern);
  // The heap and fileAreas pointers are followed without a test, so both must be set before this
  // runs. The callback holds floor and pattern by reference and must not be kept after this
  // function returns.
  SearchAreas(floor.machine.files(), *floor.state.heap, *floor.state.fileAreas, pattern,
              [&](int area, const pc::dos::FindData& found) {
                return OfferFound(floor, area, found, pattern);
              });
}

}  // namespace queues
