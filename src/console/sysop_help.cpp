/*
 * Shows the SysOp's function-key help in a framed window on the console screen, then pauses for
 * kShownMs. The text comes from a table of positioned, coloured pieces, written in table order
 * once the frame is up. The window object stays in scope throughout the pause.
 */
#include "console/sysop_help.h"

#include <string_view>

#include "screen/framed_window.h"
#include "screen/local_screen.h"

namespace console {
namespace {

// Columns 4 to 76 and rows 5 to 18; the title and the prompt are written on those two edge rows,
// over the border.
constexpr screen::Area kHelpFrame{4, 5, 76, 18};
constexpr uint8_t kWindowAttribute = 0x1F;  // white on blue
constexpr uint8_t kKeyAttribute = 0x1E;     // yellow on blue
constexpr uint8_t kPromptAttribute = 0x9C;  // blinking light red on blue
constexpr uint16_t kShownMs = 10000;

// One piece of text in a single attribute, so a line in two colours takes two entries: "F1  - "
// fills columns 7 to 12 and its description starts at 13.
struct HelpText {
  int row;
  int column;
  std::string_view text;
  uint8_t attribute;
};

// Order matters where pieces overlap: the bracketed blanks of rows 5 and 18 must precede the text
// placed between the brackets, or they would erase it.
constexpr HelpText kHelpTexts[] = {
    {5, 8, "[                    ]", kWindowAttribute},
    {5, 10, "Tandrel SysOp Help", kKeyAttribute},
    {7, 7, "F1  - ", kKeyAttribute},
    {7, 13, "Show this help screen.", kWindowAttribute},
    {8, 7, "F2  - ", kKeyAttribute},
    {9, 7, "F3  - ", kKeyAttribute},
    {9, 13, "Take user into chat window.", kWindowAttribute},
    {10, 7, "F4  - ", kKeyAttribute},
    {11, 7, "F5  - ", kKeyAttribute},
    {12, 7, "F6  - ", kKeyAttribute},
    {12, 13, "Take 5 min. from user.  If less than 5 min. left, take 1 min.", kWindowAttribute},
    {13, 7, "F7  - ", kKeyAttribute},
    {13, 13, "Give the user 5 minutes more time", kWindowAttribute},
    {14, 7, "F8  - ", kKeyAttribute},
    {15, 7, "F9  - ", kKeyAttribute},
    {15, 13, "Send user back to BBS WITH a message.", kWindowAttribute},
    {16, 7, "F10 - ", kKeyAttribute},
    {16, 13, "Send user back to BBS with NO message.", kWindowAttribute},
    {18, 47, "[                         ]", kWindowAttribute},
    {18, 49, "Press A Key To Continue", kPromptAttribute},
};

}  // namespace

void ShowSysOpHelp(SysOpConsole& context) {
  pc::bios::TextScreen& local = context.machine.screen();
  screen::FramedWindow window(local, kHelpFrame, kWindowAttribute);
  for (const HelpText& text : kHelpTexts) {
    screen::WriteAt(local, text.row, text.column, text.text, text.attribute);
  }
  // The caller's keys wait in the line's buffer meanwhile.
  context.state.terminal.PauseMs(kShownMs);
}

}  // namespace console
