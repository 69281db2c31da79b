/*
 * Exercises the text screen of 25 rows and 80 columns through teletype output, direct cell writes,
 * scrolling and windows. Most tests write through the screen and then build a snapshot to compare
 * cells, attributes and the cursor. The screen and its rectangles count from 0 and include their
 * last row and column; the snapshot counts from 1, so row 24 here is row 25 there.
 */
#include "pc/bios/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_snapshot.h"

namespace pc::bios {
namespace {

using sim::ScreenSnapshot;

TEST(TextScreenTest, TeletypeActsOnControlsAndWritesOtherBytesAsGlyphs) {
  TextScreen screen;
  screen.SetAttribute(0x1E);
  // The backspace puts X over C, the return puts Z over A, and the line feed then goes down in
  // column 2. Tab and 01h fill columns 2 and 3, which leaves the cursor in column 4.
  screen.WriteTeletype("ABC\bX\rZ\n\x07\t\x01");
  ScreenSnapshot shot(screen);
  EXPECT_EQ(shot.TrimmedRow(1), "ZBX");
  // LF keeps the column; tab and 01h are glyphs, the bell is not.
  EXPECT_EQ(shot.CharacterAt(2, 2), '\t');
  EXPECT_EQ(shot.CharacterAt(2, 3), 0x01);
  EXPECT_EQ(shot.AttributeAt(1, 1), 0x1E);
  EXPECT_EQ(shot.AttributeAt(1, 4), 0x07);  // never written
  EXPECT_EQ(screen.bellsRung(), 1u);
  EXPECT_EQ(shot.cursor(), (ScreenSnapshot::Position{2, 4}));
}

TEST(TextScreenTest, BackspaceStopsAtTheWindowsLeftEdge) {
  TextScreen screen;
  screen.SetWindow(Rect{2, 10, 5, 20});
  // The first backspace returns to the A at the left edge and the other two stay there, so B
  // replaces A.
  screen.WriteTeletype("A\b\b\bB");
  ScreenSnapshot shot(screen);
  EXPECT_EQ(shot.CharacterAt(3, 11), 'B');
  EXPECT_EQ(shot.cursor(), (ScreenSnapshot::Position{3, 12}));
}

TEST(TextScreenTest, WrapsAtTheWindowEdgeAndScrollsOnlyInsideTheWindow) {
  TextScreen screen;
  screen.Put(24, 0, Cell{'S', 0x1F});  // the status line below the window
  screen.Put(0, 50, Cell{'R', 0x07});  // right of the window
  screen.SetWindow(Rect{0, 0, 2, 9});  // 3 rows of 10 columns
  screen.SetAttribute(0x02);
  // The ten digits fill the first row and abc wraps onto the second. The text needs five rows
  // where the window has three, so the digits and abc are gone at the end.
  screen.WriteTeletype("0123456789abc\r\nline2\r\nline3\r\nline4");
  ScreenSnapshot shot(screen);
  // Three lines scrolled off the top; each freed row is blank in the text attribute.
  EXPECT_EQ(shot.Row(1).substr(0, 10), "line2     ");
  EXPECT_EQ(shot.Row(2).substr(0, 10), "line3     ");
  EXPECT_EQ(shot.Row(3).substr(0, 10), "line4     ");
  EXPECT_EQ(shot.AttributeAt(3, 10), 0x02);
  EXPECT_EQ(shot.cursor(), (ScreenSnapshot::Position{3, 6}));
  // Nothing outside the window moved.
  EXPECT_EQ(shot.CharacterAt(1, 51), 'R');
  EXPECT_EQ(shot.CharacterAt(25, 1), 'S');
  EXPECT_EQ(shot.AttributeAt(25, 1), 0x1F);
  EXPECT_EQ(shot.Row(4), std::string(80, ' '));
}

TEST(TextScreenTest, WritingInTheLastCellOfTheWindowScrollsAtOnce) {
  TextScreen screen;
  screen.SetWindow(Rect{0, 0, 1, 3});
  // The h fills the last cell, which moves efgh up without waiting for another character.
  screen.WriteTeletype("abcdefgh");
  ScreenSnapshot shot(screen);
  EXPECT_EQ(shot.Row(1).substr(0, 4), "efgh");
  EXPECT_EQ(shot.Row(2).substr(0, 4), "    ");
  EXPECT_EQ(shot.cursor(), (ScreenSnapshot::Position{2, 1}));
}

TEST(TextScreenTest, TeletypeTakesAStrayCursorBackIntoTheWindow) {
  TextScreen screen;
  screen.SetWindow(Rect{0, 0, 23, 79});
  screen.SetCursor(24, 5);  // onto the status line
  // The cursor's row is pulled back from 24 to 23, the window's last, and its column 5 is kept.
  screen.WriteTeletype("x");
  ScreenSnapshot shot(screen);
  EXPECT_EQ(shot.CharacterAt(24, 6), 'x');
  EXPECT_EQ(shot.CharacterAt(25, 6), ' ');
}

TEST(TextScreenTest, ScrollDownAndOutOfRangeAccessAreSafe) {
  TextScreen screen;
  screen.Put(0, 0, Cell{'a', 7});
  screen.Put(1, 0, Cell{'b', 7});
  screen.ScrollDown(Rect{0, 0, 2, 0}, 1, 0x30);
  EXPECT_EQ(screen.At(0, 0), (Cell{' ', 0x30}));
  EXPECT_EQ(screen.At(1, 0).character, 'a');
  EXPECT_EQ(screen.At(2, 0).character, 'b');
  screen.Put(-1, 0, Cell{'x', 7});
  screen.Put(0, 80, Cell{'x', 7});
  EXPECT_EQ(screen.At(25, 0), Cell{});
  // Clipping gives 24, 79, 0, 0; top and bottom, left and right then change places.
  screen.SetWindow(Rect{30, 90, -5, -5});  // clipped and ordered
  EXPECT_EQ(screen.window(), (Rect{0, 0, 24, 79}));
  // A count of 0 blanks the whole rectangle, as in the BIOS scroll call.
  screen.ScrollUp(Rect{0, 0, 24, 79}, 0, 0x07);
  EXPECT_EQ(ScreenSnapshot(screen).Text(), "");
}

TEST(TextScreenTest, PutRowWritesWhatPutWouldAndStopsAtTheRowsEnd) {
  // Split after FF because the hex escape would otherwise take in the letters that follow.
  const std::string text =
      "\x01\xFF"
      "abcdefghijklmnopqrstuvwxyz";
  // From column 70 only ten characters fit, from 79 one and from 80 none; -1 puts the first
  // character left of the screen.
  for (int column : {0, 3, 70, 79, 80, -1}) {
    for (size_t length = 0; length <= 13; ++length) {
      TextScreen shown;
      TextScreen expected;
      shown.PutRow(4, column, std::string_view(text).substr(0, length), 0x9C);
      for (size_t i = 0; i < length && column + static_cast<int>(i) < TextScreen::kColumns; ++i) {
        expected.Put(4, column + static_cast<int>(i), Cell{static_cast<uint8_t>(text[i]), 0x9C});
      }
      // Compares every cell, so text spilling into a neighbouring row would show up too.
      for (int row = 0; row < TextScreen::kRows; ++row) {
        for (int c = 0; c < TextScreen::kColumns; ++c) {
          ASSERT_EQ(shown.At(row, c), expected.At(row, c))
              << "from column " << column << ", " << length << " characters";
        }
      }
    }
  }
}

TEST(TextScreenTest, ScrollingFullRowsMovesOnlyTheirBand) {
  TextScreen screen;
  for (int row = 0; row < TextScreen::kRows; ++row) {
    screen.PutRow(row, 0, std::string(80, static_cast<char>('a' + row)), 0x07);
  }
  // Row 4 (e) moves to row 2 and row 22 (w) to row 20; rows 21 and 22 become blank.
  screen.ScrollUp(Rect{2, 0, 22, 79}, 2, 0x1E);
  ScreenSnapshot shot(screen);
  EXPECT_EQ(shot.Row(2), std::string(80, 'b'));  // above the band
  EXPECT_EQ(shot.Row(3), std::string(80, 'e'));
  EXPECT_EQ(shot.Row(21), std::string(80, 'w'));
  EXPECT_EQ(shot.Row(22), std::string(80, ' '));
  EXPECT_EQ(shot.Row(23), std::string(80, ' '));
  EXPECT_EQ(shot.AttributeAt(23, 80), 0x1E);
  EXPECT_EQ(shot.Row(24), std::string(80, 'x'));  // below it
  EXPECT_EQ(shot.Row(25), std::string(80, 'y'));
}

TEST(TextScreenTest, RevisionMovesWithEveryVisibleChange) {
  TextScreen screen;
  uint64_t before = screen.revision();
  screen.SetAttribute(0x1F);  // not visible by itself
  EXPECT_EQ(screen.revision(), before);
  screen.WriteTeletype("a");
  EXPECT_GT(screen.revision(), before);
  // Taken again so that the cursor shape alone has to move the revision.
  before = screen.revision();
  // Bit 5 of the start line hides the cursor, as on PC video hardware.
  screen.SetCursorShape(CursorShape{0x20, 0});
  EXPECT_GT(screen.revision(), before);
  EXPECT_FALSE(screen.CursorVisible());
}

}  // namespace
}  // namespace pc::bios
