/*
 * Checks from which DOS major version a country case map exists, and how it capitalises code page
 * 437 bytes.
 */
#include "pc/dos/country.h"

#include <gtest/gtest.h>

namespace pc::dos {
namespace {

TEST(Country, DosThreeAndLaterAnswerWithTheCodePage437Map) {
  auto map = CountryCaseMap(3);
  ASSERT_TRUE(map.has_value());
  // Some accented letters become plain capitals, such as 82h to E; bytes without a mapping, such
  // as E1h, come back unchanged.
  struct Case {
    uint8_t small;
    uint8_t capital;
  } cases[] = {{'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'{', '{'},   {0x81, 0x9A},
               {0x82, 'E'},  {0x84, 0x8E}, {0x86, 0x8F}, {0x87, 0x80}, {0x91, 0x92},
               {0x94, 0x99}, {0xA4, 0xA5}, {0x83, 'A'},  {0xA0, 'A'},  {0x98, 'Y'},
               {0x90, 0x90}, {0xA6, 0xA6}, {0xE1, 0xE1}, {0xFF, 0xFF}};
  for (const Case& c : cases) EXPECT_EQ(map->Upper(c.small), c.capital) << int{c.small};
  EXPECT_TRUE(CountryCaseMap(6).has_value());
}

TEST(Country, BeforeDosThreeThereIsNoCaseMap) {
  EXPECT_FALSE(CountryCaseMap(2).has_value());
}

}  // namespace
}  // namespace pc::dos
