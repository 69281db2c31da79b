// Main menu V: the areas ten to a page; a number picks one to read.
#include <algorithm>
#include <cctype>
#include <string>

#include "format/case_map.h"
#include "format/number_picture.h"
#include "format/small_int.h"
#include "queues/caller_keys.h"
#include "queues/file_lists.h"
#include "queues/menu_frame.h"
#include "queues/styled_text.h"
#include "term/abort_reason.h"
#include "term/key_code.h"
#include "term/palette.h"

namespace queues {
namespace {

constexpr int kPageAreas = 10;
// Room for three digits: typing 125 chooses that area at once, while 12 needs a closing key.
constexpr size_t kAnswerLength = 3;

bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

void SendAreaRow(QueueFloor& floor, int area) {
  const bbs::FileArea& entry = floor.state.fileAreas->area(area);
  StyledText row;
  row.Plain("          ").Add(term::Yellow(), format::FormatNumber("###", area) + ".     ");
  // The same test as in ShowAreaListing, so the two must change together. A row marked Not
  // Available keeps its number, and choosing it gets the refusal there.
  if (entry.accessible || entry.listVisibleToAll != 0) {
    row.Add(term::LightCyan(), entry.name.Read(*floor.state.heap));
  } else {
    row.Add(term::Cyan(), "Not Available");
  }
  floor.terminal().SendLine(row.Render(floor.ansi()));
}

void DrawPage(QueueFloor& floor, AreaPage page) {
  using namespace term;
  StyledText title;
  title.Add(BlinkingLightMagenta(), "\x10")
      .Add(Yellow(), " View File Lists Menu ")
      .Add(BlinkingLightMagenta(), "\x11");
  StartMenuScreen(floor, title);
  // With no areas the page runs from 1 to 0 and no row is drawn.
  for (int area = page.first; area <= page.last; ++area) SendAreaRow(floor, area);
  StyledText prompt;
  prompt.Add(BrightWhite(), "[ Enter Number of Area to View, <")
      .Add(Yellow(), "N")
      .Add(BrightWhite(), ">ext page, <")
      .Add(Yellow(), "P")
      .Add(BrightWhite(), ">revious page, <")
      .Add(Yellow(), "Q")
      .Add(BrightWhite(), ">uit ]  ");
  floor.terminal().SendLine("");
  floor.terminal().SendText(prompt.Render(floor.ansi()));
  floor.door.DrawCallerStatus();
  // Inactivity counts from the finished page; ViewFileListsMenu tests this timer once the answer
  // is in.
  floor.terminal().RestartInactivityTimer();
}

// Until a closing key comes the buffer holds digits alone, so a backspace takes back one echoed
// digit. Enter, Esc, N, P and Q end the answer and stay in it, unechoed, as its last character;
// other keys are dropped. The result is empty only when the time ran out with nothing kept.
std::string CollectAnswer(QueueFloor& floor) {
  term::Terminal& caller = floor.terminal();
  std::string buffer;
  while (buffer.size() < kAnswerLength && !floor.door.TimeIsUp()) {
    uint8_t raw = caller.LocalMode ? caller.ReadLocalKey() : caller.ReadCallerKey();
    char key = format::UpperChar(static_cast<char>(raw));
    if (raw == term::kKeyBackspace) {
      if (!buffer.empty()) {
        buffer.pop_back();
        caller.SendText("\b");
      }
    } else if (raw == term::kKeyEnter || raw == term::kKeyEsc || key == 'N' || key == 'P' ||
               key == 'Q') {
      buffer += key;
      break;
    } else if (IsDigit(key)) {
      buffer += key;
      caller.SendText(std::string(1, key));
    }
  }
  return buffer;
}

void SendNotValidArea(QueueFloor& floor, const std::string& answer) {
  StyledText line;
  line.Plain("     ")
      .Add(term::LightRed(), answer)
      .Add(term::BrightWhite(), " is not a valid file area!");
  floor.terminal().SendLine("\a");
  floor.terminal().SendLine("");
  floor.terminal().SendLine(line.Render(floor.ansi()));
  SendPressAnyKey(floor);
  WaitForAnyKey(floor, 3);
}

// The answer must not be empty. It starts with a digit and may end in a closing key, which is cut
// off here: 12 followed by N reads area 12 and does not turn the page.
void ShowChosenArea(QueueFloor& floor, std::string answer) {
  if (!IsDigit(answer.back())) answer.pop_back();
  format::SmallIntResult number = format::ParseSmallInt(answer);
  int areaCount = floor.state.fileAreas->areaCount;
  if (!number.ok || number.value <= 0 || number.value > areaCount) {
    SendNotValidArea(floor, answer);
  } else {
    ShowAreaListing(floor, number.value);
  }
}

}  // namespace

AreaPage FirstAreaPage(int areaCount) {
  return {1, std::min(areaCount, kPageAreas)};
}

// The last page is drawn back so that it still holds ten areas. With 25 areas the pages run 1-10,
// 11-20, 16-25, then 1-10 again.
AreaPage NextAreaPage(AreaPage page, int areaCount) {
  if (areaCount <= kPageAreas || page.last == areaCount) return FirstAreaPage(areaCount);
  if (page.last + kPageAreas > areaCount) return {areaCount - kPageAreas + 1, areaCount};
  return {page.last + 1, page.last + kPageAreas};
}

// Counts ten back from the current page, so the stops differ from the forward ones: with 25 areas,
// 1-10 leads to 16-25, then 6-15, then 1-10.
AreaPage PreviousAreaPage(AreaPage page, int areaCount) {
  if (areaCount <= kPageAreas) return FirstAreaPage(areaCount);
  if (page.first == 1) return {areaCount - kPageAreas + 1, areaCount};
  if (page.first - kPageAreas < 1) return FirstAreaPage(areaCount);
  int last = page.last - kPageAreas;
  return {last - kPageAreas + 1, last};
}

// Each pass redraws the current page, so Enter alone shows it again and a listing returns to the
// page it was chosen from.
void ViewFileListsMenu(QueueFloor& floor) {
  AreaPage page = FirstAreaPage(floor.state.fileAreas->areaCount);
  for (;;) {
    DrawPage(floor, page);
    std::string answer = CollectAnswer(floor);
    uint32_t now = floor.machine.clock().Ticks();
    // Inactivity and time are tested before the answer is used, because CollectAnswer also returns
    // when time runs out, perhaps with a number half typed.
    if (floor.terminal().InactivityTimer.Expired(now)) {
      floor.door.AbortDoor(term::kKeyboardInactivity);
    }
    if (floor.door.TimeIsUp()) floor.door.CloseDoor(false);
    if (answer.empty()) return;
    int areaCount = floor.state.fileAreas->areaCount;
    switch (answer[0]) {
      case term::kKeyEsc:
      case 'Q':
        return;
      case 'N':
        page = NextAreaPage(page, areaCount);
        break;
      case 'P':
        page = PreviousAreaPage(page, areaCount);
        break;
      case term::kKeyEnter:
        break;
      default:
        ShowChosenArea(floor, answer);
        break;
    }
  }
}

}  // namespace queues
