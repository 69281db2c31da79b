/*
 * Pins the exact bytes of the colour escape sequences. One test walks a table of the named
 * colours, the other builds sequences from colour numbers with ColorSequence.
 */
#include "term/palette.h"

#include <gtest/gtest.h>

#include <string>

namespace term {
namespace {

struct PaletteRow {
  const char* name;
  const std::string& (*color)();
  // Everything but the ESC byte, which the test puts in front.
  const char* afterEscape;
};

TEST(PaletteTest, EveryColourIsItsFixedSequence) {
  const PaletteRow rows[] = {
      {"green", Green, "[0;32;40m"},
      {"cyan", Cyan, "[0;36;40m"},
      {"blinking red", BlinkingRed, "[0;5;31;40m"},
      {"magenta", Magenta, "[0;35;40m"},
      {"brown", Brown, "[0;33;40m"},
      {"light blue", LightBlue, "[0;1;34;40m"},
      {"light green", LightGreen, "[0;1;32;40m"},
      {"blinking light green", BlinkingLightGreen, "[0;1;5;32;40m"},
      {"light cyan", LightCyan, "[0;1;36;40m"},
      {"light red", LightRed, "[0;1;31;40m"},
      {"blinking light red", BlinkingLightRed, "[0;1;5;31;40m"},
      {"light magenta", LightMagenta, "[0;1;35;40m"},
      {"blinking light magenta", BlinkingLightMagenta, "[0;1;5;35;40m"},
      {"yellow", Yellow, "[0;1;33;40m"},
      {"blinking yellow", BlinkingYellow, "[0;1;5;33;40m"},
      {"bright white", BrightWhite, "[0;1;37;40m"},
      {"blinking bright white", BlinkingBrightWhite, "[0;1;5;37;40m"},
      {"light green on blue", LightGreenOnBlue, "[0;1;32;44m"},
      {"blinking light green on blue", BlinkingLightGreenOnBlue, "[0;1;5;32;44m"},
      {"light cyan on blue", LightCyanOnBlue, "[0;1;36;44m"},
      {"yellow on blue", YellowOnBlue, "[0;1;33;44m"},
      {"bright white on blue", BrightWhiteOnBlue, "[0;1;37;44m"},
      {"reset", ResetColor, "[0m"},
  };
  for (const PaletteRow& row : rows) {
    EXPECT_EQ(row.color(), std::string("\x1b") + row.afterEscape) << row.name;
  }
}

// Colour numbers count in the PC's order, where 4 is red and 6 brown, but the digit sent is in
// ANSI order, 1 and 3. In the first argument 8 adds bright and 16 adds blink: 30 is 16 + 8 + 6,
// which gives 1;5;33.
TEST(PaletteTest, SequenceFollowsColourOrderBrightAndBlinkBits) {
  EXPECT_EQ(ColorSequence(0, 7), "\x1b[0;30;47m");
  EXPECT_EQ(ColorSequence(4, 6), "\x1b[0;31;43m");
  EXPECT_EQ(ColorSequence(14, 0), "\x1b[0;1;33;40m");
  EXPECT_EQ(ColorSequence(20, 0), "\x1b[0;5;31;40m");
  EXPECT_EQ(ColorSequence(30, 5), "\x1b[0;1;5;33;45m");
  // The longest form carries both attributes: ESC, [, the eleven characters 0;1;5;37;47 and m make
  // 14.
  EXPECT_LE(ColorSequence(31, 7).size(), 14u);
}

}  // namespace
}  // namespace term
