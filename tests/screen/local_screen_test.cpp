/*
 * Checks the local screen's window, cursor and colours on a text screen held in memory. Running
 * text goes through Write and scrolls inside the window, while WriteAt places text anywhere on the
 * screen without moving the cursor, which is how the status line in row 25 survives. Interpreter
 * results reach the screen through Apply, one for each byte of the text.
 */
#include "screen/local_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/bios/text_screen.h"
#include "screen/ansi_interpreter.h"
#include "support/screen_snapshot.h"

namespace screen {
namespace {

using sim::ScreenSnapshot;

void Show(LocalScreen& local, AnsiInterpreter& interpreter, std::string_view text) {
  for (char c : text) local.Apply(interpreter.Feed(static_cast<uint8_t>(c)));
}

TEST(LocalScreenTest, OutputWindowScrollsAboveTheStatusLine) {
  pc::bios::TextScreen text;
  LocalScreen local(text);
  local.SetWindow(kOutputWindow);
  local.WriteAt(25, 1, " Caller:", 0x1F);
  for (int line = 1; line <= 30; ++line) local.Write("line " + std::to_string(line) + "\r\n");
  ScreenSnapshot shot(text);
  EXPECT_EQ(shot.TrimmedRow(1), "line 8");
  EXPECT_EQ(shot.TrimmedRow(23), "line 30");
  EXPECT_EQ(shot.TrimmedRow(24), "");
  EXPECT_EQ(shot.TrimmedRow(25), " Caller:");
  EXPECT_EQ(shot.AttributeAt(25, 1), 0x1F);
  EXPECT_EQ(local.cursorRow(), 24);
}

TEST(LocalScreenTest, WriteAtChangesNeitherCursorNorColour) {
  pc::bios::TextScreen text;
  LocalScreen local(text);
  local.SetAttribute(0x0A);
  local.Write("ab");
  local.WriteAt(25, 10, "Joe Caller", 0x1E);
  // Columns 78 to 80 take three letters, so "ove" remains and nothing runs over.
  local.WriteAt(25, 78, "overflow", 0x1E);  // nothing past the last cell
  // Row 0 and column 81 lie just outside the screen, and such a write must leave no trace.
  local.WriteAt(0, 1, "bad", 0x1E);
  local.WriteAt(3, 81, "bad", 0x1E);
  local.Write("c");
  ScreenSnapshot shot(text);
  // The c lands straight after "ab" and in 0x0A, although five calls of WriteAt with another
  // colour came between or were refused.
  EXPECT_EQ(shot.TrimmedRow(1), "abc");
  EXPECT_EQ(shot.AttributeAt(1, 3), 0x0A);
  EXPECT_EQ(shot.Row(25).substr(9, 10), "Joe Caller");
  EXPECT_EQ(shot.UniformAttribute(25, 10, 10), 0x1E);
  EXPECT_EQ(shot.Row(25).substr(77), "ove");
  EXPECT_FALSE(shot.Contains("bad"));
  EXPECT_EQ(shot.cursor(), (ScreenSnapshot::Position{1, 4}));
}

TEST(LocalScreenTest, InterpreterActionsColourTheTextAndMoveInsideTheWindow) {
  pc::bios::TextScreen text;
  LocalScreen local(text);
  local.SetWindow(kOutputWindow);
  int error = 0;
  auto interpreter = AnsiInterpreter::Create(error);
  Show(local, *interpreter, "\x1b[0;1;33;44mHi\x1b[0;5;31;40m!\x1b[0m.");
  ScreenSnapshot shot(text);
  EXPECT_EQ(shot.TrimmedRow(1), "Hi!.");
  EXPECT_EQ(shot.AttributeAt(1, 1), 0x1E);
  EXPECT_EQ(shot.AttributeAt(1, 3), 0x84);
  EXPECT_EQ(shot.AttributeAt(1, 4), 0x07);

  Show(local, *interpreter, "\x1b[0;36;40m\x0c\x1b[30;99Hx\x1b[33m\x1b[44my");
  ScreenSnapshot after(text);
  EXPECT_EQ(after.TrimmedRow(1), "") << "form feed cleared the window";
  EXPECT_EQ(after.AttributeAt(1, 1), 0x03) << "cleared in the current colour";
  // The move past the window stopped in its last cell; 'x' there scrolled the
  // window (never the status line) and 'y' starts the new bottom row.
  EXPECT_EQ(after.CharacterAt(23, 80), 'x');
  EXPECT_EQ(after.CharacterAt(25, 80), ' ');
  EXPECT_EQ(after.CharacterAt(24, 1), 'y');
  // 33 gives PC colour 6 and 44 a blue background, 0x10, with no bright bit set since the reset.
  EXPECT_EQ(after.AttributeAt(24, 1), 0x16);
}

TEST(LocalScreenTest, GoToAndCursorAreRelativeToTheWindow) {
  pc::bios::TextScreen text;
  LocalScreen local(text);
  local.SetWindow(Area{11, 6, 40, 10});
  // Positions count from the window's corner: row 6 + 2 - 1 = 7 and column 11 + 3 - 1 = 13 on the
  // screen.
  local.GoTo(2, 3);
  local.Write("*");
  EXPECT_EQ(ScreenSnapshot(text).CharacterAt(7, 13), '*');
  EXPECT_EQ(local.cursorRow(), 2);
  EXPECT_EQ(local.cursorColumn(), 4);
  Area window = local.window();
  EXPECT_EQ(window.left, 11);
  EXPECT_EQ(window.bottom, 10);

  local.SetAttribute(0x17);
  // Fills the window with the current colour; row 5, directly above it, must keep 0x07.
  local.Clear();
  EXPECT_EQ(ScreenSnapshot(text).AttributeAt(6, 11), 0x17);
  EXPECT_EQ(ScreenSnapshot(text).AttributeAt(5, 11), 0x07) << "only the window";
  // Clears the whole screen, but the cursor goes to the window's first cell, row 6 and column 11,
  // not to the screen's.
  local.ClearAll();
  EXPECT_EQ(ScreenSnapshot(text).AttributeAt(25, 80), 0x17);
  EXPECT_EQ(ScreenSnapshot(text).cursor(), (ScreenSnapshot::Position{6, 11}));
}

}  // namespace
}  // namespace screen
