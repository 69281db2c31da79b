/*
 * Checks that text windows sharing one screen keep separate cursors and colours, and that
 * wrapping, scrolling and Backspace stay inside a window's area. The results are read from
 * snapshots, which count rows and columns from 1.
 */
#include "screen/text_window.h"

#include <gtest/gtest.h>

#include "pc/bios/text_screen.h"
#include "support/screen_snapshot.h"

namespace screen {
namespace {

using sim::ScreenSnapshot;

TEST(TextWindowTest, WindowsKeepTheirOwnCursorAndColour) {
  pc::bios::TextScreen text;
  TextWindow left(text, Area{1, 1, 10, 5});
  TextWindow right(text, Area{41, 1, 50, 5});
  left.SetAttribute(0x1E);
  right.SetAttribute(0x4F);
  left.Write("one\r\n");
  right.Write("two");
  left.Write("three");
  right.Write("!");
  ScreenSnapshot shot(text);
  EXPECT_EQ(shot.Row(1).substr(40, 4), "two!");
  EXPECT_EQ(shot.TrimmedRow(2), "three");
  EXPECT_EQ(shot.AttributeAt(2, 1), 0x1E);
  EXPECT_EQ(shot.AttributeAt(1, 44), 0x4F);
  // The screen's cursor shows the window written last.
  EXPECT_EQ(shot.cursor(), (ScreenSnapshot::Position{1, 45}));
  // Nothing is written here: the left window's own cursor, just after "three", is put back on the
  // screen.
  left.PlaceCursor();
  EXPECT_EQ(ScreenSnapshot(text).cursor(), (ScreenSnapshot::Position{2, 6}));
}

TEST(TextWindowTest, WrapsScrollsAndBacksUpInsideItsArea) {
  pc::bios::TextScreen text;
  text.Put(0, 0, pc::bios::Cell{'#', 0x07});
  TextWindow window(text, Area{2, 1, 5, 2});  // 4 columns, 2 rows
  // The h fills the last cell, so the window scrolls at once and the cursor starts an empty row 2.
  // Both Backspaces therefore find it at the left edge, and X lands in column 2.
  window.Write("abcdefgh\b\bX\a");
  ScreenSnapshot shot(text);
  EXPECT_EQ(shot.Row(1).substr(0, 5), "#efgh") << "scrolled once, column 1 untouched";
  EXPECT_EQ(shot.Row(2).substr(0, 5), " X   ") << "Backspace stops at the left edge";
  EXPECT_EQ(text.bellsRung(), 1u);
}

}  // namespace
}  // namespace screen
