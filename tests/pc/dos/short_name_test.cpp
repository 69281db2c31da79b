#include "pc/dos/short_name.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dos_fixture.h"

namespace pc::dos {
namespace {

TEST(ShortNames, EveryHostNameGetsAValidUpperCaseShortName) {
  struct Case {
    const char* hostName;
    const char* shortName;
  } cases[] = {
      {"SFDOORS.DAT", "SFDOORS.DAT"},
      {"readme.txt", "README.TXT"},  // lower case is shown in capitals
      {"Makefile", "MAKEFILE"},
      {"longfilename.txt", "LONGFI~1.TXT"},  // long name
      {"archive.tar.gz", "ARCHIV~1.GZ"},     // two dots: the last one starts the extension
      {"my file.zip", "MYFILE~1.ZIP"},       // blanks dropped
      {"a b.c", "AB~1.C"},
      {"caf\xC3\xA9.txt", "CAF_~1.TXT"},  // one "_" for a UTF-8 character
      {"\xFF\xFE.doc", "__~1.DOC"},       // bytes that are no UTF-8 at all
      {".profile", "PROFIL~1"},
      {"x.html", "X~1.HTM"},         // extension too long
      {"a+b;c.txt", "A_B_C~1.TXT"},  // characters 8.3 names may not hold
      {"trailing.", "TRAILI~1"},
      {"...", "_~1"},
  };
  for (const Case& c : cases) {
    auto names = AssignShortNames({c.hostName});
    EXPECT_EQ(names.at(0), c.shortName) << c.hostName;
    EXPECT_TRUE(IsValidShortName(names.at(0))) << names.at(0);
  }
}

TEST(ShortNames, CollisionsGetDistinctAliasesWhateverTheListingOrder) {
  std::vector<std::string> names = {"longfilename1.txt", "README.TXT", "readme.txt",
                                    "longfilename2.txt", "LONGFI~1.TXT"};
  std::vector<std::string> expected = {"LONGFI~2.TXT", "README.TXT", "README~1.TXT", "LONGFI~3.TXT",
                                       "LONGFI~1.TXT"};
  EXPECT_EQ(AssignShortNames(names), expected);
  std::vector<std::string> reversed(names.rbegin(), names.rend());
  std::vector<std::string> reversedExpected(expected.rbegin(), expected.rend());
  EXPECT_EQ(AssignShortNames(reversed), reversedExpected);

  std::vector<std::string> many;
  for (int i = 0; i < 12; ++i) many.push_back("longfilename" + std::to_string(i) + ".txt");
  auto aliases = AssignShortNames(many);
  std::set<std::string> distinct(aliases.begin(), aliases.end());
  EXPECT_EQ(distinct.size(), many.size());
  EXPECT_TRUE(distinct.count("LONGF~10.TXT"));
}

TEST(ShortNames, ValidityFollowsTheEightDotThreeRules) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {{"A", true},
               {"ABCDEFGH.XYZ", true},
               {"ABCDEFGHI", false},
               {"A.XYZW", false},
               {"A.B.C", false},
               {".A", false},
               {"A.", false},
               {"A B", false},
               {"a", false},
               {"$~!#%&-{}.@^_", false},
               {"$~!#%&-{.@^_", true},
               {"A*", false}};
  for (const Case& c : cases) EXPECT_EQ(IsValidShortName(c.name), c.valid) << c.name;
  EXPECT_TRUE(IsValidShortName("readme.txt", true));
}

class AliasUse : public DosTest {};

TEST_F(AliasUse, TheAliasOpensRenamesAndDeletesTheFile) {
  drive.Write("uploads/My Long Upload.zip", "payload");
  drive.Write("uploads/other long name.zip", "other");
  EXPECT_EQ(ReadAll("C:\\UPLOADS\\MYLONG~1.ZIP"), "payload");
  EXPECT_EQ(ReadAll("C:\\UPLOADS\\OTHERL~1.ZIP"), "other");

  ASSERT_EQ(files->Rename("C:\\UPLOADS\\MYLONG~1.ZIP", "C:\\UPLOADS\\SHORT.ZIP"), kOk);
  EXPECT_TRUE(std::filesystem::exists(Host("uploads/SHORT.ZIP")));
  EXPECT_FALSE(std::filesystem::exists(Host("uploads/My Long Upload.zip")));

  ASSERT_EQ(files->Delete("c:\\uploads\\otherl~1.zip"), kOk);
  EXPECT_FALSE(std::filesystem::exists(Host("uploads/other long name.zip")));
}

TEST_F(AliasUse, AFileCreatedByDosGetsTheNameAsGiven) {
  ASSERT_EQ(WriteAll("C:\\Node.Log", "x"), kOk);
  ASSERT_EQ(WriteAll("C:\\longer name.text", "y"), kOk);
  EXPECT_EQ(drive.Read("Node.Log"), "x");
  EXPECT_EQ(drive.Read("longer name.text"), "y");
  // Creating again under another spelling reaches the same file.
  ASSERT_EQ(WriteAll("C:\\NODE.LOG", "z"), kOk);
  EXPECT_EQ(drive.Read("Node.Log"), "z");
  EXPECT_FALSE(std::filesystem::exists(Host("NODE.LOG")));
  EXPECT_EQ(WriteAll("C:\\A*.LOG", "x"), kPathNotFound);
}

}  // namespace
}  // namespace pc::dos
