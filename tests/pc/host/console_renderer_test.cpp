#include "pc/host/console_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "pc/host/console_glyphs.h"

namespace pc::host {
namespace {

using bios::Cell;
using bios::TextScreen;

TEST(ConsoleRendererTest, FirstFrameClearsAndDrawsEveryCell) {
  TextScreen screen;
  ConsoleRenderer renderer;
  std::string frame = renderer.Render(screen);
  EXPECT_EQ(frame.rfind("\x1b[?25l\x1b[0m\x1b[H\x1b[2J\x1b[1;1H\x1b[0;37;40m ", 0), 0u);
  // 2000 blanks, one colour, the cursor home and shown at the end.
  size_t blanks = 0;
  for (char c : frame) blanks += c == ' ';
  EXPECT_EQ(blanks, 2000u);
  EXPECT_TRUE(frame.ends_with("\x1b[1;1H\x1b[?25h"));
  EXPECT_EQ(renderer.Render(screen), "") << "nothing changed, nothing written";
}

TEST(ConsoleRendererTest, RedrawsOnlyChangedCellsWithGlyphsAndColours) {
  TextScreen screen;
  ConsoleRenderer renderer;
  renderer.Render(screen);
  screen.Put(2, 5, Cell{0xB1, 0x1E});
  screen.Put(2, 6, Cell{'A', 0x1E});
  screen.Put(10, 0, Cell{0xFE, 0x9C});
  screen.Put(10, 1, Cell{0x00, 0x9C});
  screen.Put(11, 79, Cell{0xE1, 0x70});
  screen.SetCursor(4, 9);
  EXPECT_EQ(renderer.Render(screen),
            "\x1b[?25l"
            "\x1b[3;6H\x1b[0;93;44m\xe2\x96\x92"
            "A"                                       // ▒A, yellow on blue
            "\x1b[11;1H\x1b[0;5;91;44m\xe2\x96\xa0 "  // ■ and NUL as a blank, blinking
            "\x1b[12;80H\x1b[0;30;47m\xce\xb2"        // β, black on light grey
            "\x1b[5;10H\x1b[?25h");
  // A cell written back with what the terminal shows already costs nothing.
  screen.Put(2, 5, Cell{0xB1, 0x1E});
  EXPECT_EQ(renderer.Render(screen), "");
  screen.SetCursor(0, 0);
  screen.SetCursorShape(bios::CursorShape{0x20, 0x00});
  EXPECT_EQ(renderer.Render(screen), "\x1b[1;1H\x1b[?25l");
}

TEST(ConsoleRendererTest, InvalidateDrawsEverythingAgain) {
  TextScreen screen;
  ConsoleRenderer renderer;
  renderer.Render(screen);
  renderer.Invalidate();
  EXPECT_NE(renderer.Render(screen).find("\x1b[2J"), std::string::npos);
}

// A host terminal of a given size, as far as the renderer drives one: cursor
// moves, clearing, text. It notes any character that would wrap past the last
// column or land below the last line.
class SmallTerminal {
 public:
  SmallTerminal(int rows, int columns)
      : rows_(rows), columns_(columns), cells_(rows, std::string(columns, ' ')) {}

  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b') {
        size_t end = bytes.find_first_of("HJmlh", i + 2);
        std::string parameters = bytes.substr(i + 2, end - i - 2);
        if (bytes[end] == 'J') cells_.assign(rows_, std::string(columns_, ' '));
        if (bytes[end] == 'H') {
          size_t semicolon = parameters.find(';');
          row_ = parameters.empty() ? 0 : std::stoi(parameters) - 1;
          column_ =
              semicolon == std::string::npos ? 0 : std::stoi(parameters.substr(semicolon + 1)) - 1;
          if (row_ >= rows_ || column_ >= columns_) outside_ = true;
        }
        i = end + 1;
        continue;
      }
      size_t length = 1;  // one UTF-8 character, one cell
      while (i + length < bytes.size() &&
             (static_cast<uint8_t>(bytes[i + length]) & 0xC0) == 0x80) {
        ++length;
      }
      if (row_ >= rows_ || column_ >= columns_) {
        outside_ = true;
      } else {
        cells_[row_][column_] = length == 1 ? bytes[i] : '#';
      }
      ++column_;
      i += length;
    }
  }
  const std::string& Row(int row) const { return cells_[row]; }
  bool wroteOutside() const { return outside_; }

 private:
  int rows_, columns_;
  std::vector<std::string> cells_;
  int row_ = 0, column_ = 0;
  bool outside_ = false;
};

// A terminal smaller than the console shows what fits and says why the rest
// is missing; nothing wraps, so the status line never lands among the text.
// Made large enough again, it shows the whole screen.
TEST(ConsoleRendererTest, ASmallTerminalShowsWhatFitsAndANotice) {
  TextScreen screen;
  for (int row = 0; row < TextScreen::kRows; ++row) {
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      screen.Put(row, column, Cell{static_cast<uint8_t>('A' + (row + column) % 26), 0x07});
    }
  }
  auto expectedRow = [&](int row, int columns) {
    std::string text;
    for (int column = 0; column < std::min(columns, 80); ++column) {
      text += static_cast<char>('A' + (row + column) % 26);
    }
    return text;
  };
  const struct {
    int rows, columns;
    int pictureRows;  // of the screen, shown from the top
  } sizes[] = {{20, 60, 19}, {24, 80, 23}, {30, 79, 25}, {25, 80, 25}, {40, 132, 25}};
  ConsoleRenderer renderer;
  renderer.Render(screen);
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    SmallTerminal terminal(size.rows, size.columns);
    renderer.SetTerminalSize(size.rows, size.columns);
    terminal.Feed(renderer.Render(screen));
    EXPECT_FALSE(terminal.wroteOutside());
    for (int row = 0; row < size.pictureRows; ++row) {
      EXPECT_EQ(terminal.Row(row).substr(0, std::min(size.columns, 80)),
                expectedRow(row, size.columns))
          << row;
    }
    bool fits = size.rows >= 25 && size.columns >= 80;
    std::string notice = "The console needs 80x25; this terminal is " +
                         std::to_string(size.columns) + "x" + std::to_string(size.rows) + ".";
    if (fits) {
      EXPECT_EQ(renderer.RowsUsed(), 25);
      if (size.rows > 25) {
        EXPECT_EQ(terminal.Row(25), std::string(size.columns, ' '));
      }
    } else {
      EXPECT_EQ(renderer.RowsUsed(), size.pictureRows + 1);
      EXPECT_EQ(terminal.Row(size.pictureRows).rfind(notice.substr(0, size.columns - 1), 0), 0u)
          << terminal.Row(size.pictureRows);
    }
    // Changes after the resize stay inside too.
    screen.Put(24, 79, Cell{'z', 0x07});
    screen.Put(0, 0, Cell{'A', 0x07});
    terminal.Feed(renderer.Render(screen));
    EXPECT_FALSE(terminal.wroteOutside());
    screen.Put(24, 79, Cell{static_cast<uint8_t>('A' + (24 + 79) % 26), 0x07});
    terminal.Feed(renderer.Render(screen));
  }
}

TEST(ConsoleGlyphsTest, CodePageBytesShowAsTheirUnicodeGlyphs) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {
      {'A', "A"},       {0x01, "\u263a"}, {0x10, "\u25ba"}, {0x11, "\u25c4"},
      {0x1E, "\u25b2"}, {0x1F, "\u25bc"}, {0x7F, "\u2302"}, {0x81, "\u00fc"},
      {0xB1, "\u2592"}, {0xB3, "\u2502"}, {0xC9, "\u2554"}, {0xCD, "\u2550"},
      {0xDB, "\u2588"}, {0xE1, "\u03b2"}, {0xF7, "\u2248"}, {0xFE, "\u25a0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8OfGlyph(c.byte), c.utf8) << int(c.byte);
  // Every byte has a glyph of its own, and typed high glyphs find their byte.
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_TRUE(seen.insert(CodePointOfGlyph(static_cast<uint8_t>(byte))).second) << byte;
    if (byte >= 0x80) {
      EXPECT_EQ(HighGlyphOfCodePoint(CodePointOfGlyph(static_cast<uint8_t>(byte))), byte);
    }
  }
  EXPECT_FALSE(HighGlyphOfCodePoint(U'A').has_value());
}

}  // namespace
}  // namespace pc::host
