/*
 * Checks that a framed window draws its frame, inside and shadow over a text screen and puts the
 * covered cells back when it is closed or destroyed. The screen is first filled with a pattern and
 * copied, and the copy is compared cell by cell at the end. TextScreen counts rows and columns
 * from 0, while Area, LocalScreen and ScreenSnapshot count from 1, so the same cell appears with
 * two sets of numbers.
 */
#include "screen/framed_window.h"

#include <gtest/gtest.h>

#include "pc/bios/text_screen.h"
#include "screen/local_screen.h"
#include "support/screen_snapshot.h"

namespace screen {
namespace {

using pc::bios::Cell;
using pc::bios::TextScreen;
using sim::ScreenSnapshot;

// A screen full of distinct cells, so that any cell not put back shows.
void FillWithPattern(TextScreen& text) {
  for (int row = 0; row < TextScreen::kRows; ++row) {
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      // The characters run through 90 printable ones from '!' to 'z'. The attribute is the cell's
      // running number cut to a byte, so neighbours differ in both.
      text.Put(row, column,
               Cell{static_cast<uint8_t>('!' + (row * 7 + column) % 90),
                    static_cast<uint8_t>(row * 80 + column)});
    }
  }
}

bool SameCells(const TextScreen& a, const TextScreen& b) {
  for (int row = 0; row < TextScreen::kRows; ++row) {
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      if (!(a.At(row, column) == b.At(row, column))) return false;
    }
  }
  return true;
}

TEST(FramedWindowTest, DrawsFrameAndShadowAndPutsEverythingBack) {
  TextScreen text;
  FillWithPattern(text);
  LocalScreen local(text);
  local.SetWindow(kOutputWindow);
  local.GoTo(20, 33);
  local.SetAttribute(0x0B);
  TextScreen before = text;
  {
    // Left 4, top 5, right 76, bottom 18. The block's end destroys the window, and that is what
    // restores the screen.
    FramedWindow window(text, Area{4, 5, 76, 18}, 0x1F);
    local.WriteAt(5, 10, "Tandrel SysOp Help", 0x1E);
    ScreenSnapshot shot(text);
    EXPECT_EQ(shot.CharacterAt(5, 4), 0xC9);
    EXPECT_EQ(shot.CharacterAt(5, 76), 0xBB);
    EXPECT_EQ(shot.CharacterAt(18, 4), 0xC8);
    EXPECT_EQ(shot.CharacterAt(18, 76), 0xBC);
    EXPECT_EQ(shot.CharacterAt(12, 4), 0xBA);
    EXPECT_EQ(shot.CharacterAt(18, 40), 0xCD);
    // Offset 4 is column 5, and 71 cells reach column 75: the inside without the frame at 4 and
    // 76. The next check covers 73 cells and so includes both frame columns.
    EXPECT_EQ(shot.Row(12).substr(4, 71), std::string(71, ' '));
    EXPECT_EQ(shot.UniformAttribute(12, 4, 73), 0x1F);
    EXPECT_EQ(shot.AttributeAt(5, 10), 0x1E);
    // The shadow darkens what is beneath: two columns right, one row below.
    for (auto [row, column] : {std::pair{6, 77}, {19, 78}, {19, 6}, {12, 78}}) {
      EXPECT_EQ(shot.AttributeAt(row, column), FramedWindow::kShadowAttribute)
          << row << "," << column;
      // The shadow changes the colour alone; the character beneath stays readable.
      EXPECT_EQ(shot.CharacterAt(row, column), before.At(row - 1, column - 1).character);
    }
    EXPECT_EQ(shot.AttributeAt(5, 77), before.At(4, 76).attribute) << "no shadow beside the top";
    EXPECT_EQ(shot.AttributeAt(19, 5), before.At(18, 4).attribute) << "no shadow below the corner";
    // Text goes inside the frame, in the window's colour, with a cursor of
    // its own: the door's window behind it keeps its cursor and colour.
    window.inside().Write("inside");
    EXPECT_EQ(ScreenSnapshot(text).Row(6).substr(4, 6), "inside");
    EXPECT_EQ(ScreenSnapshot(text).AttributeAt(6, 5), 0x1F);
    // Six letters from column 5, the first inside the frame, leave the cursor at column 11.
    EXPECT_EQ(ScreenSnapshot(text).cursor(), (ScreenSnapshot::Position{6, 11}));
  }
  EXPECT_TRUE(SameCells(text, before));
  // Row 20, column 33 as set by GoTo, counted from 0.
  EXPECT_EQ(text.cursorRow(), 19);
  EXPECT_EQ(text.cursorColumn(), 32);
  local.Write("x");
  EXPECT_EQ(text.At(19, 32), (Cell{'x', 0x0B}));
  EXPECT_EQ(local.window(), kOutputWindow);
}

TEST(FramedWindowTest, NestedWindowsAndWindowsAtTheScreenEdge) {
  TextScreen text;
  FillWithPattern(text);
  TextScreen before = text;
  FramedWindow outer(text, Area{1, 1, 80, 25}, 0x1F, FrameStyle::kSingle);
  EXPECT_EQ(text.At(0, 0).character, 0xDA);
  TextScreen withOuter = text;
  {
    // Reaches the last row and column, so its shadow has no room on the screen.
    FramedWindow inner(text, Area{70, 20, 80, 25}, 0x4E);
    // A single cell, too small for a frame with an inside. It is destroyed before inner, in
    // reverse order of creation.
    FramedWindow tiny(text, Area{10, 10, 10, 10}, 0x2F);
  }
  EXPECT_TRUE(SameCells(text, withOuter));
  outer.Close();
  outer.Close();  // once is enough
  EXPECT_TRUE(SameCells(text, before));
}

}  // namespace
}  // namespace screen
