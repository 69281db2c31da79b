/*
 * Checks how the text of a description file becomes display lines, and how those lines are joined
 * to a typed description within the length of a stored listing line. DescriptionLines cleans, cuts
 * and trims, while WithContinuationLines decides how many of the lines fit. The first test is a
 * table of inputs with their results; the second works through the length limit.
 */
#include "transfer/description_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace transfer {
namespace {

using Lines = std::vector<std::string>;

TEST(DescriptionLines, CleanedCutAndTrimmed) {
  // Trimming has to follow the cut: 44 letters, two blanks and a word are cut to 45 characters,
  // and the blank left at the end then goes, which leaves 44.
  const struct {
    const char* what;
    // A std::string, because one case holds a zero byte and passes its length of 9. Its literal is
    // split so that a hex escape does not swallow the letter after it.
    std::string text;
    Lines expected;
  } cases[] = {
      {"line ends of every kind", "one\r\ntwo\nthree\rfour", {"one", "two", "three", "four"}},
      {"colour and cursor sequences",
       "\x1b[1;33mYellow\x1b[0m text\x1b[2J\r\n\x1b(Bplain\x1b",
       {"Yellow text", "plain"}},
      {"a sequence left open", "ok\x1b[1;3", {"ok"}},
      {"control bytes, continuation marks among them",
       std::string("a\x02"
                   "b\x07"
                   "c\x7f"
                   "d\x00"
                   "e",
                   9),
       {"abcde"}},
      {"a tab is a blank", "name\tversion", {"name version"}},
      {"code page 437 art stays", "\xC9\xCD\xCD\xBB", {"\xC9\xCD\xCD\xBB"}},
      {"cut at 45, not wrapped, then trimmed",
       std::string(44, 'x') + "  tail",
       {std::string(44, 'x')}},
      {"45 exactly", std::string(46, 'y'), {std::string(45, 'y')}},
      {"blank lines around dropped, inside kept",
       "\r\n   \r\n\x1b[0m\r\nfirst\r\n\r\nlast\r\n \r\n\r\n",
       {"first", "", "last"}},
      {"leading blanks stay", "   centred", {"   centred"}},
      {"ten lines at most",
       "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {"ten counted after the leading blank lines",
       "\n\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {"Ctrl-Z ends the text", "kept\r\n\x1agarbage", {"kept"}},
      {"nothing", "", {}},
      {"nothing but noise", "\x1b[0m\r\n\t \r\n", {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(DescriptionLines(test.text), test.expected);
  }
}

TEST(WithContinuationLines, AfterTheDescriptionAsManyWholeLinesAsFit) {
  const std::string mark(1, '\x02');
  EXPECT_EQ(WithContinuationLines("Space game", {"Line one", "Line two"}, 33),
            "Space game" + mark + "Line one" + mark + "Line two");
  // Without a description the first line takes its place, with no mark in front.
  EXPECT_EQ(WithContinuationLines("", {"Line one", "Line two"}, 33),
            "Line one" + mark + "Line two");
  EXPECT_EQ(WithContinuationLines("Typed", {}, 33), "Typed");
  EXPECT_EQ(WithContinuationLines("", {}, 33), "");

  // 33 columns, 45 of description, then lines of 45 with their marks: three
  // fit in 253 (33 + 45 + 3 * 46 = 216), a fourth would make 262.
  const std::string full(45, 'd'), line(45, 'l');
  // After the fourth line is refused, "short" would still fit (216 + 6 = 222), but taking it would
  // leave a gap in the text.
  std::string stored = WithContinuationLines(full, {line, line, line, line, "short"}, 33);
  EXPECT_EQ(stored, full + mark + line + mark + line + mark + line);
  // A later shorter line does not jump the queue: whole lines, in order.
  EXPECT_LE(33 + stored.size() + 2, 255u);
  // Exactly at the limit: 33 + 45 + 3 * 46 + 37 = 253, and CR LF make 255.
  std::string last(36, 'z');
  EXPECT_EQ(WithContinuationLines(full, {line, line, line, last}, 33),
            full + mark + line + mark + line + mark + line + mark + last);
  // One more character makes 254, and the last line is then left out whole, not shortened.
  EXPECT_EQ(WithContinuationLines(full, {line, line, line, last + "z"}, 33),
            full + mark + line + mark + line + mark + line);
}

}  // namespace
}  // namespace transfer
