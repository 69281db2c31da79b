/*
 * Checks padding, centring, trimming and upper-casing of texts of up to 255 characters. The case
 * map is shared by the whole process, so a test that replaces it has to put the built-in one back,
 * or later tests would run with the wrong map.
 */
#include "format/text.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/dos/country.h"

namespace format {
namespace {

TEST(TextTest, PaddingCentringAndRepeating) {
  EXPECT_EQ(PadRight("ab", 5), "ab   ");
  EXPECT_EQ(PadRight("abcdef", 3), "abcdef");
  EXPECT_EQ(PadLeft("ab", 5), "   ab");
  EXPECT_EQ(PadLeft("abcdef", 3), "abcdef");
  // Five blanks are left over, and the odd one goes to the right.
  EXPECT_EQ(CenterText("ab", 7), "  ab   ");
  EXPECT_EQ(CenterText("abc", 7), "  abc  ");
  EXPECT_EQ(CenterText("abcdefgh", 7), "abcdefgh");
  EXPECT_EQ(CenterText("", 3), "   ");
  EXPECT_EQ(RepeatChar('=', 4), "====");
  EXPECT_EQ(RepeatChar('=', 0), "");
  // A result never grows beyond the 255 characters a text can hold.
  EXPECT_EQ(PadRight("x", 1000).size(), kMaxText);
  EXPECT_EQ(CenterText("x", 1000).size(), kMaxText);
  EXPECT_EQ(RepeatChar('x', 300).size(), kMaxText);
}

TEST(TextTest, TrimmingRemovesEveryControlCharacterAndBlank) {
  // The blank after \x01 is needed: without it the letters abc would be read as part of the hex
  // escape.
  EXPECT_EQ(TrimBlanks(" \t\x01 abc def\r\n "), "abc def");
  EXPECT_EQ(TrimRightBlanks("  abc \x1A"), "  abc");
  EXPECT_EQ(TrimBlanks("   "), "");
  // Characters from 0x80 are text, not blanks.
  EXPECT_EQ(TrimBlanks("\xE1 "), "\xE1");
}

TEST(CaseMapTest, BuiltInMap) {
  struct Case {
    unsigned char in, out;
  };
  const Case cases[] = {{'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'1', '1'},   {'{', '{'},
                        {0x81, 0x9A}, {0x84, 0x8E}, {0x87, 0x80}, {0xA4, 0xA5}, {0x8E, 0x8E},
                        {0x90, 0x90}, {0xA5, 0xA5}, {0xE1, 0xE1}, {0xFF, 0xFF}};
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<unsigned char>(UpperChar(static_cast<char>(c.in))), c.out)
        << std::hex << int{c.in};
  }
  EXPECT_EQ(UpperText("m\x84nchen.zip"), "M\x8ENCHEN.ZIP");
}

TEST(CaseMapTest, TheMapChosenAtStartReplacesTheBuiltInOne) {
  HighCaseMap country = BuiltInCaseMap();
  // The map holds only the characters from 0x80, so its index is the character less 0x80. Plain
  // letters such as the a below are still upper-cased.
  country[0xE1 - 0x80] = 0xE2;
  country[0x84 - 0x80] = 0x84;
  UseCaseMap(country);
  EXPECT_EQ(UpperText("a\xE1\x84"), "A\xE2\x84");
  UseBuiltInCaseMap();
  EXPECT_EQ(UpperText("a\xE1\x84"), "A\xE1\x8E");
}

TEST(CaseMapTest, ADosCountryMapUpperCasesAsDosDoes) {
  pc::dos::CaseMap dos = pc::dos::CodePage437CaseMap();
  // Differs from the built-in map, which leaves 0xE1 alone, so the loop would notice if the chosen
  // map were not used.
  dos.upper[0xE1] = 0xE2;
  UseCaseMap(HighHalf(dos));
  for (int c = 0x80; c <= 0xFF; ++c) {
    EXPECT_EQ(static_cast<uint8_t>(UpperChar(static_cast<char>(c))), dos.Upper(c)) << c;
  }
  UseBuiltInCaseMap();
}

}  // namespace
}  // namespace format
