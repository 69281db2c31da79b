/*
 * Checks the text of file listings: the line made for an upload, the splitting of a description
 * into continuation lines, and the path of an area's listing file. All three are plain functions
 * whose results are compared as whole strings.
 */
#include "bbs/listing_line.h"

#include <gtest/gtest.h>

#include "format/day_number.h"

namespace bbs {
namespace {

TEST(FormatListingLine, LaysOutNameSizeDateAndDescription) {
  int32_t march7 = format::DayNumberOf(7, 3, 1994);
  struct Case {
    ListingUpload upload;
    std::string line;
  };
  // The name takes 12 columns and the size 9, right-aligned. A 13-character name is not cut but
  // pushes the rest along by one; a size needing more than 9 characters with its commas becomes
  // asterisks.
  const Case cases[] = {
      {{"GAME.ZIP", 12345, "Space game"}, "GAME.ZIP       12,345  03-07-94  Space game"},
      {{"A.TXT", 999, "Small"}, "A.TXT             999  03-07-94  Small"},
      {{"THIRTEEN.ZIP1", 5, "Long name"}, "THIRTEEN.ZIP1        5  03-07-94  Long name"},
      {{"BIG.ARJ", 12345678, ""}, "BIG.ARJ     *,***,***  03-07-94  "},
      {{"NOTE.TXT", 512, "\\for you"}, "NOTE.TXT          512  03-07-94  \\for you"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatListingLine(c.upload, march7), c.line);
}

TEST(SplitContinuationLines, IndentsEveryPartAfterTheFirst) {
  EXPECT_EQ(SplitContinuationLines("LINE"), std::vector<std::string>{"LINE"});
  EXPECT_EQ(SplitContinuationLines(""), std::vector<std::string>{""});
  // The column where descriptions start: 12 + 9 + 2 + 8 + 2 = 33.
  std::string indent(33, ' ');
  EXPECT_EQ(SplitContinuationLines("one\x02two\x02three"),
            (std::vector<std::string>{"one", indent + "two", indent + "three"}));
  EXPECT_EQ(SplitContinuationLines("end\x02"), (std::vector<std::string>{"end", indent}));
}

TEST(ListingFilePath, ByListingKind) {
  EXPECT_EQ(ListingFilePath(0, "C:\\FILES\\A\\", 3, "C:\\L"), "C:\\FILES\\A\\SFFILES.BBS");
  EXPECT_EQ(ListingFilePath(1, "C:\\FILES\\A\\", 12, "C:\\L"), "C:\\L\\SFFILES.12");
  // The backslash is added only where the directory lacks one.
  EXPECT_EQ(ListingFilePath(1, "C:\\FILES\\A\\", 7, "C:\\L\\"), "C:\\L\\SFFILES.7");
  EXPECT_EQ(ListingFilePath(2, "C:\\FILES\\A\\", 7, "C:\\L\\"), "");
}

}  // namespace
}  // namespace bbs
