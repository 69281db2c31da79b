/*
 * Checks the name lists read from text files and their two uses: barring file names by pattern and
 * restoring capitals in descriptions. Pattern matching and proper case are tested alone first. The
 * fixture then writes a list file to a simulated drive, loads it into a NameList whose text lives
 * in a fixed heap, and queries the list.
 */
#include "bbs/name_lists.h"

#include <gtest/gtest.h>

#include "format/fixed_heap.h"
#include "sim_machine.h"

namespace bbs {
namespace {

TEST(MatchesPattern, FollowsTheBarredNameRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // Only the name is raised to upper case, so a pattern with small letters matches nothing, not
  // even itself. A ? stands for exactly one character: in FOO.ZIP it uses up the dot, and the
  // pattern's own dot then meets the Z. An empty pattern matches names of at most one character,
  // by the rule for the last character noted below.
  const Case cases[] = {
      {"*.*", "ANYTHING.AT", true},
      {"*.*", "", true},
      {"*.EXE", "SETUP.EXE", true},
      {"*.EXE", "SETUP.ZIP", false},
      {"*.EXE", "setup.exe", true},
      {"FOO?.ZIP", "FOO1.ZIP", true},
      {"FOO?.ZIP", "FOOD.ZIP", true},
      {"FOO?.ZIP", "FOO.ZIP", false},
      {"foo.zip", "FOO.ZIP", false},
      {"foo.zip", "foo.zip", false},
      {"FOO.*", "FOO.EXE", true},
      {"FOO.*", "FOO.E", true},
      {"FOO.*", "FOOBAR.EXE", false},
      {"COMMAND.COM", "COMMAND.COM", true},
      {"COMMAND.COM", "COMMAND.CO", false},
      {"", "A", true},
      {"", "AB", false},
      {"", "", true},
      {"HSLINK.*", "HSLINK.EXE", true},
      // The name's last character is never compared after the pattern ends.
      {"FOO.ZI", "FOO.ZIP", true},
      {"FOO.Z", "FOO.ZIP", false},
      {"A", "A B", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches)
        << "'" << c.pattern << "' vs '" << c.name << "'";
  }
}

TEST(ProperCase, CapitalisesTheFirstLetterOfEveryWord) {
  // An opening bracket starts a new word and a hyphen does not.
  EXPECT_EQ(ProperCase("hello (world) x-ray"), "Hello (World) X-ray");
  EXPECT_EQ(ProperCase("NEW bbs door for dos"), "New Bbs Door For Dos");
  // A digit counts as a word break too, hence the capital N.
  EXPECT_EQ(ProperCase("  2nd  try"), "  2Nd  Try");
  EXPECT_EQ(ProperCase(""), "");
}

class NameListTest : public ::testing::Test {
 protected:
  uint16_t Load(const std::string& content, NameList& list, format::Heap& into) {
    sim.drive().Write("SYS/SFNOUP.DAT", content);
    return LoadBarredNames(sim.machine().files(), "C:\\SYS", into, list);
  }
  sim::SimMachine sim;
  format::FixedHeap heap{1 << 20};
};

TEST_F(NameListTest, LoadsEntriesInFileOrder) {
  NameList list;
  // Five entries: the blank line counts as one, the 100 letters are cut to 79, and the last line
  // needs no line end.
  EXPECT_EQ(Load("*.BAT\r\n\r\nFOO?.ZIP\r\n" + std::string(100, 'L') + "\r\nLAST", list, heap),
            pc::dos::kOk);
  ASSERT_EQ(list.count(), 5);
  EXPECT_EQ(list.Entry(0), "*.BAT");
  EXPECT_EQ(list.Entry(1), "");
  EXPECT_EQ(list.Entry(3), std::string(79, 'L'));
  EXPECT_EQ(list.Entry(4), "LAST");
  EXPECT_TRUE(IsBarredName(list, "RUN.BAT"));
  EXPECT_TRUE(IsBarredName(list, "X"));  // the blank line
  EXPECT_FALSE(IsBarredName(list, "RUN.EXE"));
}

TEST_F(NameListTest, KeepsTheFirst2000Entries) {
  std::string content;
  for (int i = 0; i < 2000; ++i) content += "N" + std::to_string(i) + "\r\n";
  // These come after the 2000th entry, so they are ignored while the load still reports success.
  for (int i = 0; i < 100; ++i) content += "*.LATE\r\n";
  NameList list;
  EXPECT_EQ(Load(content, list, heap), pc::dos::kOk);
  EXPECT_EQ(list.count(), 2000);
  EXPECT_EQ(list.Entry(1999), "N1999");
  EXPECT_FALSE(IsBarredName(list, "A.LATE"));
}

TEST_F(NameListTest, MissingFilesAndFullHeapsGiveEmptyEntries) {
  NameList list;
  EXPECT_NE(LoadBarredNames(sim.machine().files(), "C:\\NONE", heap, list), pc::dos::kOk);
  EXPECT_EQ(list.count(), 0);
  EXPECT_FALSE(IsBarredName(list, "ANY.EXE"));

  // Eight bytes have room for ABC but not for LONGER.NAME, which still takes its place in the list
  // as an empty entry.
  format::FixedHeap tiny(8);
  EXPECT_EQ(Load("ABC\r\nLONGER.NAME\r\n", list, tiny), pc::dos::kOk);
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.Entry(0), "ABC");
  EXPECT_EQ(list.Entry(1), "");
}

TEST_F(NameListTest, DescriptionsGetProperCaseAndTheUpcaseWords) {
  sim.drive().Write("SYS/SFUPCASE.DAT", "BBS\r\nDOS\r\nVGa\r\nBB\r\n");
  NameList words;
  ASSERT_EQ(LoadUpcaseWords(sim.machine().files(), "C:\\SYS\\", heap, words), pc::dos::kOk);
  // Proper case comes first and gives "New Bbs Door For Dos"; the words from the list are then put
  // back in capitals.
  EXPECT_EQ(CaseDescription(words, "NEW bbs door for dos"), "New BBS Door For DOS");
  // Only the first occurrence is replaced; an entry with lower case never matches.
  EXPECT_EQ(CaseDescription(words, "dos vga and dos"), "DOS Vga And Dos");
  // Each entry works on the text as the entries before it left it.
  EXPECT_EQ(ApplyUpcaseWords(words, "bbbs"), "BBBS");
}

}  // namespace
}  // namespace bbs
