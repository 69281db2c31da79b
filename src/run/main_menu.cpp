/*
 * Draws the main menu and acts on the keys pressed there until the door closes. MainMenu redraws
 * the whole screen on each pass, so the queue counts and the minutes left are fresh after whatever
 * the last key started. The work behind D, U, V and S lies in floors_, where an empty pointer
 * makes the key lead straight back to the menu. Text for the caller goes through terminal() in a
 * colour or a plain form, while the status line is written to the local screen alone.
 */
#include "format/number_picture.h"
#include "format/text.h"
#include "run/door.h"
#include "run/version.h"
#include "screen/local_screen.h"
#include "term/key_code.h"
#include "term/palette.h"

namespace run {
namespace {

struct MenuLine {
  char key;
  std::string_view description;
};

constexpr MenuLine kCommands[] = {
    {'D', "  Select files to download"},        {'U', "  Create list of files to be uploaded"},
    {'S', "  Start HS/Link File Transfer"},     {'V', "  View BBS File Lists"},
    {'Q', "  Quit HS/Link File Transfer Door"},
};

constexpr std::string_view kSubtitleLine = "HS/Link Bi-Directional File Transfer Door";
// The literal is split because a hex escape takes every hex digit that follows: "\x1BD" would be a
// single escape, not Esc and then D.
constexpr std::string_view kMenuKeys =
    "\r\x1B"
    "DQSUV";

constexpr uint8_t kStatusAttribute = 0x1F;
constexpr uint8_t kStatusNameAttribute = 0x1E;

}  // namespace

// A queue menu left with S hands the transfer to the main menu: the queue
// floor is below the transfer and never starts it itself.
void Door::RunQueueMenu(MenuEnd (QueueMenus::*menu)()) {
  // The transfer starts only after the queue menu has returned, so the two never run nested;
  // kMainMenu does nothing here and the caller is back at the main menu.
  if (floors_.queues && (*floors_.queues.*menu)() == MenuEnd::kStartTransfer) RunTransfer();
}

void Door::RunTransfer() {
  if (floors_.transfer) floors_.transfer->RunTransfer();
}

void Door::ShowBanner() {
  term::Terminal& caller = terminal();
  // Centred before the colour codes go in, since those would count towards the 60. With the ten
  // blanks in front, the middle of the text falls at about column 40.
  std::string title = format::CenterText(TitleLine(), 60);
  std::string subtitle = format::CenterText(kSubtitleLine, 60);
  if (caller.AnsiEnabled) {
    caller.SendLine("          " + term::YellowOnBlue() + title + term::ResetColor());
    caller.SendLine("          " + term::LightCyanOnBlue() + subtitle + term::ResetColor());
  } else {
    caller.SendLine("          " + title);
    caller.SendLine("          " + subtitle);
  }
}

void Door::SendQueueLine() {
  term::Terminal& caller = terminal();
  std::string uploads = format::FormatNumber("###", state_.UploadQueue.count);
  std::string downloads = format::FormatNumber("###", state_.DownloadQueue.count);
  if (caller.AnsiEnabled) {
    // The colour codes add to the string's length but not to what is seen, so the field is 30
    // wider than the plain form's 79.
    caller.SendLine(format::CenterText(
        term::BrightWhite() + "Files queued for UPLOAD: " + term::Yellow() + uploads +
            term::BrightWhite() + "               Files queued for DOWNLOAD: " + term::Yellow() +
            downloads,
        109));
  } else {
    caller.SendLine(format::CenterText("Files queued for UPLOAD: " + uploads +
                                           "               Files queued for DOWNLOAD: " + downloads,
                                       79));
  }
}

void Door::SendCommandLines() {
  term::Terminal& caller = terminal();
  for (const MenuLine& line : kCommands) {
    std::string key = std::string(" ") + line.key + " ";
    if (caller.AnsiEnabled) {
      caller.SendLine("     " + term::LightMagenta() + "[" + term::Yellow() + key +
                      term::LightMagenta() + "]" + term::LightCyan() +
                      std::string(line.description));
    } else {
      caller.SendLine("     [" + key + "]" + std::string(line.description));
    }
    if (line.key == 'U') caller.SendLine("");
  }
}

void Door::SendTimeLine() {
  term::Terminal& caller = terminal();
  std::string minutes = format::NumberText(static_cast<int32_t>(MinutesLeft()));
  if (caller.AnsiEnabled) {
    caller.SendLine(term::BrightWhite() + "     Door time remaining: " + term::LightGreen() +
                    minutes + term::BrightWhite() + " minutes.");
  } else {
    caller.SendLine("     Door time remaining: " + minutes + " minutes.");
  }
}

void Door::SendPrompt() {
  term::Terminal& caller = terminal();
  if (caller.AnsiEnabled) {
    caller.SendText(term::BrightWhite() + "     Enter Command [ " + term::Yellow() + "D U S V Q" +
                    term::BrightWhite() + " ] >> ");
  } else {
    caller.SendText("     Enter Command [ D U S V Q ] >> ");
  }
}

void Door::ShowMenuScreen() {
  term::Terminal& caller = terminal();
  caller.ClearScreen();
  screen::LocalScreen(machine_.screen()).SetWindow(screen::kOutputWindow);
  ShowBanner();
  caller.SendLine("");
  SendQueueLine();
  caller.SendLine("");
  caller.SendLine("");
  SendCommandLines();
  caller.SendLine("");
  SendTimeLine();
  caller.SendLine("");
  SendPrompt();
  DrawCallerStatus();
}

void Door::MainMenu() {
  while (true) {
    ShowMenuScreen();
    uint8_t key = terminal().ReadCommandKey(kMenuKeys);
    switch (key) {
      case 'Q':
      case term::kKeyEsc:
        // Relies on CloseDoor not returning: there is no break, and control would otherwise run on
        // into the download menu.
        CloseDoor(false);
      case 'D':
        RunQueueMenu(&QueueMenus::DownloadMenu);
        break;
      case 'U':
        RunQueueMenu(&QueueMenus::UploadMenu);
        break;
      case 'V':
        if (floors_.queues) floors_.queues->ViewFileLists();
        break;
      case 'S':
        RunTransfer();
        break;
      // Enter is among the keys asked for but has no case of its own, so it just redraws the menu.
      default:
        break;
    }
  }
}

void Door::DrawCallerStatus() {
  screen::LocalScreen local(machine_.screen());
  // Fills 80 columns: 8 for " Caller:", 33 blanks, 5 for "From:" and 34 blanks. "From:" thus
  // starts in column 42, which leaves the name at column 10 room for 32 characters, and the
  // location at column 48 room for 33.
  std::string frame = " Caller:" + std::string(33, ' ') + "From:" + std::string(34, ' ');
  local.WriteAt(25, 1, frame, kStatusAttribute);
  local.WriteAt(25, 10, state_.CallerRecord.fullName, kStatusNameAttribute);
  local.WriteAt(25, 48, state_.CallerRecord.location, kStatusNameAttribute);
}

}  // namespace run
