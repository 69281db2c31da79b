/*
 * Checks the parsing of text into a 16-bit signed number. Blanks before or after the digits are
 * accepted, blanks between them are not, and a value outside -32768 to 32767 is refused instead of
 * wrapped.
 */
#include "format/small_int.h"

#include <gtest/gtest.h>

namespace format {
namespace {

TEST(ParseSmallIntTest, Answers) {
  struct Case {
    const char* text;
    bool ok;
    int16_t value;
  };
  const Case cases[] = {
      {"12", true, 12},       {"12   ", true, 12},       {"  7", true, 7},
      {"0", true, 0},         {"-5", true, -5},          {"+5", true, 5},
      {"32767", true, 32767}, {"-32768", true, -32768},  {"32768", false, 0},
      {"-32769", false, 0},   {"99999999999", false, 0}, {"", false, 0},
      {"   ", false, 0},      {"-", false, 0},           {"1a", false, 0},
      {"1 2", false, 0},      {"a1", false, 0},          {"1.5", false, 0},
  };
  for (const Case& c : cases) {
    SmallIntResult result = ParseSmallInt(c.text);
    EXPECT_EQ(result.ok, c.ok) << '"' << c.text << '"';
    // The value is compared only after a success; what it holds after a failure is left open.
    if (c.ok) {
      EXPECT_EQ(result.value, c.value) << '"' << c.text << '"';
    }
  }
}

}  // namespace
}  // namespace format
