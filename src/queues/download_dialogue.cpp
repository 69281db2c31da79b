// Download menu A: the caller types names, each is looked up in the areas,
// checked and queued or refused with its reason.
#include <string>

#include "format/number_picture.h"
#include "format/path_text.h"
#include "format/text.h"
#include "queues/caller_keys.h"
#include "queues/dialogue_pieces.h"
#include "queues/dialogues.h"
#include "queues/download_outcomes.h"
#include "queues/file_name_rule.h"
#include "term/palette.h"

namespace queues {
namespace {

// The progress text takes 50 columns plus the first name, so 70 covers a first name of up to 20
// letters.
constexpr size_t kRefusalWidth = 70;  // covers the progress text behind it

// An accepted file raises this count, and a file refused for time has its step taken back, so
// refusals bring the limit no nearer.
bool DailyLimitReached(QueueFloor& floor) {
  return floor.state.DownloadQueue.downloadsCountedToday >= floor.state.dailyFileLimit;
}

void SendDailyLimitEnding(QueueFloor& floor) {
  SendEnding(floor,
             AddressedLine(floor, ", you have queued the maximum files allowed for download!"), 10);
}

void SendTitle(QueueFloor& floor, std::string_view title, const std::string& markColour,
               char mark) {
  StyledText line;
  line.Add(markColour, std::string(1, mark))
      .Add(term::Yellow(), title)
      .Add(markColour, std::string(1, mark));
  term::Terminal& caller = floor.terminal();
  caller.SendLine("");
  caller.SendLine("");
  caller.SendLine(line.CenteredIn(floor.ansi(), 79));
  caller.SendLine("");
}

// Writes its own closing lines instead of using SendEnding, since here the request to begin the
// transfer and the key prompt share one line.
void SendTimeUsedUp(QueueFloor& floor) {
  term::Terminal& caller = floor.terminal();
  caller.SendLine("\a");
  caller.SendLine("");
  caller.SendLine(AddressedLine(floor, ", you have reached your maximum time allowed for transfer!")
                      .Render(floor.ansi()));
  StyledText begin;
  begin.Add(term::BrightWhite(), "     Please begin your transfer now.  ")
      .Add(term::BlinkingYellow(), "Press any key to continue....")
      .Add(term::BrightWhite(), "");
  caller.SendLine(begin.Render(floor.ansi()));
  caller.SendLine("");
  WaitForAnyKey(floor, 15);
}

}  // namespace

// Shared with the upload dialogue, which asks in the same words.
void SendNamePrompt(QueueFloor& floor, int number, std::string_view question) {
  using namespace term;
  StyledText prompt;
  prompt.Add(BrightWhite(), "(")
      .Add(Yellow(), format::NumberText(number))
      .Add(BrightWhite(), ")")
      .Add(LightCyan(), " File to " + std::string(question) + "?  <")
      .Add(BrightWhite(), "CR")
      .Add(LightCyan(), ">=none: ")
      .Add(BrightWhite(), "");
  floor.terminal().SendText(prompt.Render(floor.ansi()));
}

void SendInvalidName(QueueFloor& floor, std::string_view name) {
  using namespace term;
  StyledText line;
  line.Add(BlinkingLightRed(), name)
      .Add(BrightWhite(), " is not a vaild file name ")
      .Add(Yellow(), floor.firstName())
      .Add(BrightWhite(), "!  Please try again.");
  floor.terminal().SendLine("\a");
  floor.terminal().SendLine(line.Render(floor.ansi()));
  floor.terminal().SendLine("");
}

// The text ends in a carriage return without a line feed, so the outcome line is written over it
// from the first column.
void SendCheckingProgress(QueueFloor& floor) {
  StyledText text;
  text.Add(term::BlinkingYellow(), "Checking file transfer request.")
      .Add(term::BrightWhite(), "  Please wait, " + floor.firstName() + " ...\r");
  floor.terminal().SendLine("");
  floor.terminal().SendText(text.Render(floor.ansi()));
}

void SendDialogueTitle(QueueFloor& floor, std::string_view title, char mark) {
  SendTitle(floor, title, term::BlinkingLightGreen(), mark);
}

// Asks for names until the caller enters an empty one, the daily limit is reached or the time is
// used up. A refused name just leads to the next prompt.
void SelectFilesForDownload(QueueFloor& floor) {
  if (DailyLimitReached(floor)) {
    SendDailyLimitEnding(floor);
    return;
  }
  SendDialogueTitle(floor, " Selecting Files For Download ", '\x1F');
  term::Terminal& caller = floor.terminal();
  // RequestDownloadByName does not look at the daily file limit, so this test before each prompt
  // is what enforces it.
  while (!DailyLimitReached(floor)) {
    // Two minutes are kept back: with 600 seconds left, a queue estimated at 480 already ends the
    // dialogue.
    if (QueueTimeExhausted(floor.state.DownloadQueue, floor.SecondsLeft())) {
      SendTimeUsedUp(floor);
      return;
    }
    // With two files queued the prompt shows (3), and the accepted line shows (3) again, because
    // the request has raised the count by then.
    SendNamePrompt(floor, floor.state.DownloadQueue.count + 1, "download");
    std::string answer = caller.ReadLine(12, true);
    if (answer.empty()) return;
    if (!IsValidFileName(answer)) {
      SendInvalidName(floor, answer);
      continue;
    }
    // An added extension could take a long answer past the 12 characters of a DOS 8.3 name, hence
    // the cut.
    std::string name = format::CutText(format::WithDefaultExtension(answer, "ZIP"), 12);
    SendCheckingProgress(floor);
    DownloadCheck check = RequestDownloadByName(floor.Rules(), name);
    Outcome outcome = DownloadOutcome(floor, check, name);
    if (outcome.bell) caller.SendText("\a");
    bool accepted = check.result == DownloadCheckResult::Accepted;
    // A refusal can be shorter than the progress text it overwrites, so it is padded with blanks.
    caller.SendLine(accepted ? outcome.line.Render(floor.ansi())
                             : outcome.line.PaddedTo(floor.ansi(), kRefusalWidth));
    caller.SendLine("");
  }
  SendDailyLimitEnding(floor);
}

}  // namespace queues
