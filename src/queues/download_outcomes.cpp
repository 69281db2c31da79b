/*
 * Turns the result of a download check into the line the caller reads, and sends the closing
 * screen of a dialogue. DownloadOutcome only builds the text and says whether a bell belongs to
 * it; sending both is left to its caller. It must run after the check has updated the queue, since
 * an accepted file is numbered with the queue's count. SendEnding writes to the terminal itself
 * and then waits for a key.
 */
#include "queues/download_outcomes.h"

#include <string>

#include "format/number_picture.h"
#include "queues/caller_keys.h"
#include "term/palette.h"

namespace queues {
namespace {

constexpr size_t kAcceptedNameWidth = 20;

StyledText ToFirstName(QueueFloor& floor, std::string_view rest) {
  StyledText text;
  text.Add(term::Yellow(), floor.firstName()).Add(term::BrightWhite(), rest);
  return text;
}

// The estimate is split for reading: 135 seconds becomes 2 min. 15 sec.
StyledText AcceptedLine(QueueFloor& floor, const DownloadCheck& check, std::string_view name) {
  using namespace term;
  std::string count = format::NumberText(floor.state.DownloadQueue.count);
  // "(n) NAME" fills 20 columns; the padding goes with the name.
  std::string named = ") " + std::string(name);
  // The 3 stands for the two brackets and the space. With count 7 and GAME.ZIP, 3 + 1 + 8 = 12, so
  // 8 blanks follow.
  size_t shown = 3 + count.size() + name.size();
  if (shown < kAcceptedNameWidth) named.append(kAcceptedNameWidth - shown, ' ');
  StyledText line;
  line.Add(BrightWhite(), "(")
      .Add(Yellow(), count)
      .Add(BrightWhite(), named)
      .Add(Yellow(), format::FormatNumber("#,###,###", check.size))
      .Add(BrightWhite(), " bytes    ")
      .Add(Yellow(), format::NumberText(check.seconds / 60))
      .Add(BrightWhite(), " min. ")
      .Add(Yellow(), format::NumberText(check.seconds % 60))
      .Add(BrightWhite(), " sec. (approx.)");
  return line;
}

}  // namespace

StyledText AddressedLine(QueueFloor& floor, std::string_view rest) {
  StyledText text;
  text.Plain("     ").Add(term::Yellow(), floor.firstName()).Add(term::BrightWhite(), rest);
  return text;
}

Outcome DownloadOutcome(QueueFloor& floor, const DownloadCheck& check, std::string_view name) {
  using namespace term;
  switch (check.result) {
    case DownloadCheckResult::Accepted:
      return {AcceptedLine(floor, check, name), false};
    case DownloadCheckResult::NotFound: {
      StyledText line;
      line.Add(BrightWhite(), "Unable to find ")
          .Add(Yellow(), name)
          .Add(BrightWhite(), ".  Please try again.");
      return {line, false};
    }
    case DownloadCheckResult::EmptyFile: {
      StyledText line;
      line.Add(Yellow(), name).Add(BrightWhite(), " is a 0 byte file!");
      return {line, false};
    }
    case DownloadCheckResult::AreaNotAllowed: {
      StyledText line = ToFirstName(floor, ", you are not allowed to download from Area ");
      // For a typed name this is the first area holding the file, even if a later area open to the
      // caller has it too.
      line.Add(BlinkingRed(), "#" + format::NumberText(check.area)).Add(BrightWhite(), "!");
      return {line, true};
    }
    case DownloadCheckResult::NotEnoughBytes:
      return {
          ToFirstName(floor, ", you do not have enough bytes left today to download this file!"),
          true};
    case DownloadCheckResult::NotEnoughTime:
      return {ToFirstName(floor, ", you do not have enough time to download this file!"), true};
    case DownloadCheckResult::DailyLimitReached:
      return {ToFirstName(floor, ", you have queued the maximum files allowed for download!"),
              true};
    case DownloadCheckResult::QueueFull:
      return {AddressedLine(floor, ", your download queue is full!"), true};
  }
  // Reached only by a value outside the enumeration: an empty line without a bell.
  return {};
}

void SendEnding(QueueFloor& floor, const StyledText& text, int waitSeconds) {
  term::Terminal& caller = floor.terminal();
  caller.SendLine("\a");
  caller.SendLine("");
  caller.SendLine(text.Render(floor.ansi()));
  // SendPressAnyKey leaves its line open; the first empty SendLine after it ends that line, the
  // second adds the blank one.
  SendPressAnyKey(floor);
  caller.SendLine("");
  caller.SendLine("");
  WaitForAnyKey(floor, waitSeconds);
}

}  // namespace queues
