#include "pc/host/console_renderer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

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
