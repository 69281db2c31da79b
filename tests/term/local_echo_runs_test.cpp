// The local screen takes plain stretches of the door's text whole; what it
// shows must be what feeding the interpreter one character at a time shows.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fake_door.h"
#include "pc/bios/text_screen.h"
#include "screen/ansi_interpreter.h"
#include "screen/screen_area.h"
#include "screen/text_window.h"
#include "support/sim_machine.h"
#include "term/terminal.h"

namespace term {
namespace {

using pc::bios::Cell;
using pc::bios::TextScreen;

// One run of the comparison. The area gives left, top, right and bottom counted from 1, so {11, 3,
// 30, 8} is 20 columns by 6 rows; startRow and startColumn count inside it.
struct EchoCase {
  const char* name;
  std::vector<std::string> texts;  // sent one after another
  screen::Area window = screen::kWholeScreen;
  bool ansi = true;
  bool noBeep = false;
  int startRow = 1;  // the cursor in the window before the first text
  int startColumn = 1;
};

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Unlike Repeated, which builds one long text, this gives separate texts, each sent by its own
// SendText call.
std::vector<std::string> Texts(const std::string& text, int times) {
  return std::vector<std::string>(static_cast<size_t>(times), text);
}

// Where something other than the window (the status line) left the screen's
// cursor before the texts.
constexpr std::pair<int, int> kElsewhere{24, 79};

// The reference: every character on its own through the interpreter (or
// straight to the window without one), bells dropped first under NoBeep.
void ShowCharacterByCharacter(const EchoCase& c, TextScreen& screen) {
  screen::TextWindow window(screen);
  window.SetArea(c.window);
  window.GoTo(c.startRow, c.startColumn);
  // Moved after GoTo, so the window's own position and the screen's cursor disagree when the first
  // text arrives. The test does the same on the terminal's side; both sides need the same order
  // for their cursors to be comparable.
  screen.SetCursor(kElsewhere.first, kElsewhere.second);
  int error = 0;
  std::unique_ptr<screen::AnsiInterpreter> interpreter = screen::AnsiInterpreter::Create(error);
  for (const std::string& text : c.texts) {
    for (char ch : text) {
      uint8_t character = static_cast<uint8_t>(ch);
      if (c.noBeep && character == 7) continue;
      if (c.ansi) {
        window.Apply(interpreter->Feed(character));
      } else {
        window.WriteChar(character);
      }
    }
  }
}

// ASSERT_EQ leaves this function at the first differing cell, so a shifted screen gives one
// message instead of up to 2000, and the cursor and bell checks are then skipped. Cells are
// addressed from 0 but reported from 1.
void ExpectSameScreens(const TextScreen& shown, const TextScreen& expected) {
  for (int row = 0; row < TextScreen::kRows; ++row) {
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      Cell got = shown.At(row, column);
      Cell want = expected.At(row, column);
      ASSERT_EQ(got, want) << "row " << row + 1 << " column " << column + 1 << ": '"
                           << static_cast<char>(got.character) << "' 0x" << std::hex
                           << int{got.attribute} << " instead of '"
                           << static_cast<char>(want.character) << "' 0x" << int{want.attribute};
    }
  }
  EXPECT_EQ(shown.cursorRow(), expected.cursorRow());
  EXPECT_EQ(shown.cursorColumn(), expected.cursorColumn());
  EXPECT_EQ(shown.bellsRung(), expected.bellsRung());
}

const std::string kColour = "\x1b[0;1;33;44m";
// Exactly one screen row, so the character after it shows how the margin is handled.
const std::string kLine80 = Repeated("0123456789", 8);

// Keep each text within 255 characters: SendText cuts longer ones and the reference does not, so
// the screens would differ for that reason alone. Start positions are chosen to reach an edge
// soon. From row 24 the first of 30 lines moves to row 25 and the other 29 scroll; from column 75
// of an 80-column window only six characters fit before the wrap.
const EchoCase kCases[] = {
    {"PlainRunAcrossTheRightMargin", {kLine80 + "wrapped", "abc"}},
    {"RunEndingExactlyAtTheMargin", {kLine80, "next"}},
    {"TwoScreenWidthsInOneText", {kLine80 + kLine80 + "end"}},
    {"RunsBetweenColours", {kColour + "yellow" + "\x1b[0m" + " grey " + kColour + "x\r\n"}},
    {"SequenceSplitAcrossTexts", {"before\x1b", "[1;32mgreen\x1b[", "0mafter"}},
    {"TextEndingInEscape", {"abc\x1b", "Xdef"}},
    {"ControlsInsideRuns", {"ab\rc\nd\be\tf\ag\b\b\b\b\b\b\b\bh\r\n\n"}},
    {"FormFeedClears", {"junk\r\nmore", "\fafter", "x\x1b[2Jy"}},
    {"CursorMovesBetweenRuns", {"\x1b[5;70Hlong run past the edge of the screen", "\x1b[Hhome"}},
    {"AbandonedSequenceTakesTheByteAsText", {"\x1b[12\rafter\x1b[3\x01z"}},
    {"ScrollingAtTheBottomRow", Texts(kColour + "line\r\n", 30), screen::kWholeScreen, true, false,
     24, 1},
    {"WindowNarrowerThanTheScreen",
     {Repeated("twenty characters!!\r\n", 3) + kLine80 + "\b\b\bX", "\x1b[9;99Hclamped run"},
     screen::Area{11, 3, 30, 8}},
    {"FullWidthWindowAboveAStatusLine",
     Texts("a line that is long enough to wrap around once " + kLine80 + "\r\n", 5),
     screen::Area{1, 2, 80, 6}, true, false, 4, 75},
    {"NoBeepTakesBellsOut", {"\a\ab\aell\a", "\a", "x\a\ay"}, screen::kWholeScreen, true, true},
    {"BellsAloneLeaveTheCursor", {"\a\a"}, screen::kWholeScreen, true, false, 7, 9},
    {"WithoutAnsiEscapeIsAGlyph",
     {"\x1b[1mraw\a\r\n" + kLine80 + "z\f"},
     screen::Area{41, 20, 60, 22},
     false},
};

class LocalEchoRunsTest : public ::testing::TestWithParam<EchoCase> {};

// Sends the texts through a real Terminal on the machine's screen and through the reference on a
// copy, then compares cells, cursor and bell count. Any shortcut the terminal takes for plain
// stretches has to leave the same state behind.
TEST_P(LocalEchoRunsTest, ShowsWhatCharacterByCharacterShows) {
  const EchoCase& c = GetParam();
  sim::SimMachine sim;
  FakeDoor door;
  Terminal terminal(sim.machine(), door);
  terminal.AnsiEnabled = c.ansi;
  terminal.NoBeep = c.noBeep;
  ASSERT_EQ(terminal.CreateLocalInterpreter(), 0);
  TextScreen& screen = sim.machine().screen();
  // Something under every cell, so a missed or extra write shows.
  for (int row = 0; row < TextScreen::kRows; ++row) {
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      // The letter depends on row plus column, so cells next to each other differ, and text moved
      // by one row or column cannot pass for the original.
      screen.Put(row, column, Cell{static_cast<uint8_t>('A' + (row + column) % 26), 0x05});
    }
  }
  // A copy by value, taken after the fill and before any text, so both sides start with equal
  // cells and bell counts. The bells are compared as totals, which works only from an equal start.
  TextScreen expected = screen;
  terminal.localScreen().SetWindow(c.window);
  terminal.localScreen().GoTo(c.startRow, c.startColumn);
  screen.SetCursor(kElsewhere.first, kElsewhere.second);

  for (const std::string& text : c.texts) terminal.SendText(text);

  ShowCharacterByCharacter(c, expected);
  ExpectSameScreens(screen, expected);
}

// GoogleTest builds the test names from the case names, so these must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, LocalEchoRunsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace term
