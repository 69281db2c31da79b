/*
 * Runs the download and upload menus as a small state machine. The two public functions differ
 * only in the menu they start with; RunMenus then goes from one menu to the other. Each menu draws
 * its screen, reads a key and runs a dialogue, again and again, until a key leads elsewhere. No
 * transfer is started here: S only ends the menus with a result that asks for one.
 */
#include "queues/transfer_menus.h"

#include <string>

#include "queues/dialogues.h"
#include "queues/menu_frame.h"
#include "queues/styled_text.h"
#include "term/key_code.h"
#include "term/palette.h"

namespace queues {
namespace {

// The first two values keep the loop in RunMenus going; kNone and kTransfer end it.
enum class Menu { kDownload, kUpload, kNone, kTransfer };

// "          [ A ] Label    [ E ] Label" in colour: brackets and the blanks
// before the first one light magenta, the key yellow, each label light cyan.
StyledText CommandLine(std::string_view line) {
  using namespace term;
  // The line needs at least one bracketed key, and a ']' after each '['. Text without a bracket
  // would come out empty.
  StyledText text;
  size_t open = line.find('[');
  text.Add(LightMagenta(), line.substr(0, open + 1));
  while (open != std::string_view::npos) {
    size_t close = line.find(']', open);
    text.Add(Yellow(), line.substr(open + 1, close - open - 1)).Add(LightMagenta(), "]");
    open = line.find('[', close);
    // The label runs to the next '[' or, when there is none, to the end. With ']' at 6 and the
    // next '[' at 13 it is 13 - 6 - 1 = 6 characters, blanks included.
    text.Add(LightCyan(), line.substr(close + 1, open == line.npos ? open : open - close - 1));
    if (open != std::string_view::npos) text.Add(LightMagenta(), "[");
  }
  return text;
}

void DrawMenu(QueueFloor& floor, std::string_view title, char mark,
              std::initializer_list<std::string_view> commands, const StyledText& prompt) {
  StyledText heading;
  heading.Add(term::BlinkingLightRed(), std::string(1, mark))
      .Add(term::Yellow(), title)
      .Add(term::BlinkingLightRed(), std::string(1, mark));
  StartMenuScreen(floor, heading);
  for (std::string_view line : commands) {
    floor.terminal().SendLine(CommandLine(line).Render(floor.ansi()));
  }
  floor.terminal().SendLine("");
  floor.terminal().SendText(prompt.Render(floor.ansi()));
  floor.door.DrawCallerStatus();
}

// The letters shown here are only text. The keys that work are those in RunDownloadMenu, so a
// change to one needs the same change in the other.
void DrawDownloadMenu(QueueFloor& floor) {
  using namespace term;
  StyledText prompt;
  prompt.Add(BrightWhite(), "     Enter Command [ ")
      .Add(Yellow(), "A E F L S U Q")
      .Add(BrightWhite(), " ] >> ");
  DrawMenu(floor, " Download File Menu ", '\x1F',
           {"          [ A ] Add Files to Download Queue    [ E ] Edit Download Queue",
            "          [ F ] Find A File Name               [ L ] List Download Queue",
            "          [ S ] Start HS/Link Transfer Now     [ U ] Upload Menu",
            "          [ Q ] Quit to Main Menu"},
           prompt);
}

void DrawUploadMenu(QueueFloor& floor) {
  using namespace term;
  StyledText prompt;
  prompt.Add(BrightWhite(), "     ")
      .Add(BrightWhite(), "Enter Command [")
      .Add(Yellow(), " A D E L S Q ")
      .Add(BrightWhite(), "] >> ");
  DrawMenu(floor, " Upload File Menu ", '\x1E',
           {"           [ A ] Add Files to Upload Queue    [ D ] Download Menu",
            "           [ E ] Edit Upload Queue            [ L ] List Upload Queue",
            "           [ S ] Start HS/Link Transfer Now   [ Q ] Quit to Main Menu"},
           prompt);
}

// One command of the download menu; the menu to be in afterwards.
Menu RunDownloadMenu(QueueFloor& floor) {
  for (;;) {
    DrawDownloadMenu(floor);
    // The literal is in two parts because A, E and F are hex digits and would otherwise be read as
    // part of the \x1B escape. Enter is accepted but has no case, so it just draws the menu again.
    switch (
        floor.terminal().ReadCommandKey("\r\x1B"
                                        "AEFLQSU")) {
      case 'A':
        SelectFilesForDownload(floor);
        break;
      case 'E':
        EditDownloadQueue(floor);
        break;
      case 'F':
        FindFileByName(floor);
        break;
      case 'L':
        ListDownloadQueue(floor);
        break;
      case 'S':
        return Menu::kTransfer;
      case 'U':
        return Menu::kUpload;
      case 'Q':
      case term::kKeyEsc:
        return Menu::kNone;
      default:
        break;
    }
  }
}

Menu RunUploadMenu(QueueFloor& floor) {
  for (;;) {
    DrawUploadMenu(floor);
    // Split for the same reason as in the download menu: here A, D and E would join the escape.
    switch (
        floor.terminal().ReadCommandKey("\r\x1B"
                                        "ADELQS")) {
      case 'A':
        AddFilesToUploadQueue(floor);
        break;
      case 'D':
        return Menu::kDownload;
      case 'E':
        EditUploadQueue(floor);
        break;
      case 'L':
        ListUploadQueue(floor);
        break;
      case 'S':
        return Menu::kTransfer;
      case 'Q':
      case term::kKeyEsc:
        return Menu::kNone;
      default:
        break;
    }
  }
}

// The caller is in exactly one of the two menus at a time: a switch ends
// the menu left and starts the other from here, never from inside it.
run::MenuEnd RunMenus(QueueFloor& floor, Menu menu) {
  // A caller who starts in the download menu and presses U, then S, takes menu from kDownload to
  // kUpload to kTransfer, and the result is kStartTransfer.
  while (menu == Menu::kDownload || menu == Menu::kUpload) {
    menu = menu == Menu::kDownload ? RunDownloadMenu(floor) : RunUploadMenu(floor);
  }
  return menu == Menu::kTransfer ? run::MenuEnd::kStartTransfer : run::MenuEnd::kMainMenu;
}

}  // namespace

// Names only the starting menu: the caller may cross between the two before this returns.
run::MenuEnd DownloadMenu(QueueFloor& floor) {
  return RunMenus(floor, Menu::kDownload);
}

run::MenuEnd UploadMenu(QueueFloor& floor) {
  return RunMenus(floor, Menu::kUpload);
}

}  // namespace queues
