/*
 * Pins FoldScanCode at the borders of the scan code ranges it accepts and at codes outside them,
 * so a range that shifts by one breaks a test.
 */
#include "term/key_code.h"

#include <gtest/gtest.h>

#include <optional>

namespace term {
namespace {

TEST(KeyCodeTest, FoldsEveryGroupOfTheTableAtItsEdges) {
  struct Case {
    uint8_t scan;
    uint8_t code;
  };
  // Up to 127 the code is the scan code plus 128: 15 gives 143. From 128 on it is plus 6, so 137
  // gives 143 again and 138 gives 144, the same as Alt-Q.
  const Case cases[] = {
      {15, 143},                                                             // Shift-Tab
      {16, 144},  {25, 153},                                                 // Alt-Q .. Alt-P
      {30, 158},  {38, 166},                                                 // Alt-A .. Alt-L
      {44, 172},  {50, 178},                                                 // Alt-Z .. Alt-M
      {59, 187},  {61, 189},  {64, 192},  {65, 193},  {67, 195}, {68, 196},  // F1 .. F10
      {71, 199},  {72, 200},  {73, 201},                                     // Home, Up, PgUp
      {75, 203},  {77, 205},                                                 // Left, Right
      {79, 207},  {127, 255},                                                // End .. Alt-8
      {128, 134}, {137, 143}, {138, 144}, {140, 146},  // Alt-9 .. Alt-F12 share codes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FoldScanCode(c.scan), std::optional<uint8_t>(c.code)) << int(c.scan);
  }
}

TEST(KeyCodeTest, DropsScanCodesOutsideTheTable) {
  // Includes the neighbours of the accepted ranges, such as 14, 26 and 141. The int cast prints a
  // number where uint8_t would print a character.
  for (uint8_t scan : {0, 1, 14, 26, 29, 39, 43, 51, 58, 69, 70, 74, 76, 78, 141, 200, 255}) {
    EXPECT_EQ(FoldScanCode(scan), std::nullopt) << int(scan);
  }
}

}  // namespace
}  // namespace term
