#include "pc/dos/short_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "dos_fixture.h"
#include "pc/dos/directory_index.h"

namespace pc::dos {
namespace {

// Listings store these aliases: the values themselves must never change.
TEST(ShortNames, EveryHostNameGetsAValidUpperCaseShortName) {
  struct Case {
    const char* hostName;
    const char* shortName;
  } cases[] = {
      {"SFDOORS.DAT", "SFDOORS.DAT"},
      {"readme.txt", "README.TXT"},  // lower case is shown in capitals
      {"Makefile", "MAKEFILE"},
      {"longfilename.txt", "LON~NZWM.TXT"},  // long name
      {"archive.tar.gz", "ARC~X6QT.GZ"},     // two dots: the last one starts the extension
      {"my file.zip", "MYF~W2WW.ZIP"},       // blanks dropped
      {"a b.c", "AB~C1T0.C"},
      {"caf\xC3\xA9.txt", "CAF~PXW2.TXT"},  // one "_" for a UTF-8 character
      {"\xFF\xFE.doc", "__~6DEN.DOC"},      // bytes that are no UTF-8 at all
      {".profile", "PRO~0CF0"},
      {"x.html", "X~ZN7Y.HTM"},       // extension too long
      {"a+b;c.txt", "A_B~W1M7.TXT"},  // characters 8.3 names may not hold
      {"trailing.", "TRA~6TJF"},
      {"...", "_~G9ZV"},
      {"project-part1.zip", "PRO~4DMS.ZIP"},  // names sharing a prefix differ in the tail
      {"project-part2.zip", "PRO~VVY6.ZIP"},
      {"report-2024-q1.pdf", "REP~FX92.PDF"},
      {"report-2024-q2.pdf", "REP~QSYR.PDF"},
  };
  for (const Case& c : cases) {
    auto names = AssignShortNames({c.hostName});
    EXPECT_EQ(names.at(0), c.shortName) << c.hostName;
    EXPECT_TRUE(IsValidShortName(names.at(0))) << names.at(0);
  }
}

// One directory's names over time, as uploads arrive and files are removed in
// different orders: an alias, once given, stays with its file until the file
// goes, and no two files ever share a name. The index (what a look-up reads)
// and the plain assignment over the host's listing order agree at every step.
TEST(ShortNames, AnAliasStaysWithItsFileWhateverComesAndGoes) {
  const std::vector<std::string> pool = {
      "project-part1.zip",  "project-part2.zip",  "project-part3.zip",  "project-part10.zip",
      "report-2024-q1.pdf", "report-2024-q2.pdf", "Report-2024-Q1.pdf", "REPORT-2024-Q1.PDF",
      "my file.zip",        "my  file.zip",       "myfile .zip",        "PROJECT.ZIP",
      "readme.txt",         "README.TXT",         "LONGFI~1.TXT",       "longfilename1.txt",
      "longfilename2.txt"};
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    std::vector<std::string> present;
    std::map<std::string, std::string> given;  // host name -> the alias it first showed
    for (int step = 0; step < 60; ++step) {
      const std::string& name = pool[random() % pool.size()];
      auto at = std::find(present.begin(), present.end(), name);
      if (at == present.end()) {
        present.insert(present.begin() + static_cast<long>(random() % (present.size() + 1)), name);
      } else {
        present.erase(at);
        given.erase(name);
      }
      std::vector<std::string> shown = AssignShortNames(present);
      std::set<std::string> distinct(shown.begin(), shown.end());
      ASSERT_EQ(distinct.size(), present.size()) << "seed " << seed << " step " << step;
      DirectoryIndex otherView(std::vector<std::string>(present.rbegin(), present.rend()));
      for (size_t i = 0; i < present.size(); ++i) {
        EXPECT_TRUE(IsValidShortName(shown[i])) << shown[i];
        EXPECT_EQ(otherView.FindHostName(present[i])->shortName, shown[i]) << present[i];
        EXPECT_EQ(otherView.FindShortName(shown[i])->hostName, present[i]) << shown[i];
        auto first = given.emplace(present[i], shown[i]).first;
        // The one name that moves: a case variant of a valid 8.3 name shows in
        // capitals only while no file has those capitals as its own name.
        if (present[i] != "readme.txt") {
          EXPECT_EQ(shown[i], first->second) << present[i] << ", seed " << seed << " step " << step;
        }
      }
    }
  }
}

// A clash is rare but must still give every file a name of its own: a host
// file named exactly as another's alias keeps its own name, and the other
// moves to its next alias until the clash ends.
TEST(ShortNames, AFileNamedLikeAnAliasPushesThatAliasOn) {
  std::string alias = AliasOf("project-part2.zip");
  std::string next = AliasOf("project-part2.zip", 1);
  EXPECT_NE(alias, next);
  EXPECT_EQ(AssignShortNames({"project-part2.zip", alias}),
            (std::vector<std::string>{next, alias}));
  DirectoryIndex index({alias, "project-part2.zip"});
  EXPECT_EQ(index.FindShortName(next)->hostName, "project-part2.zip");
  EXPECT_EQ(index.Find(alias)->hostName, alias);
  EXPECT_EQ(AssignShortNames({"project-part2.zip"}), std::vector<std::string>{alias});
}

// What earlier versions called the same files, which stored listings may
// hold: worked out exactly as they did.
TEST(ShortNames, TheEarlierNamesAreWorkedOutAsBefore) {
  std::vector<std::string> names = {"longfilename1.txt", "README.TXT", "readme.txt",
                                    "longfilename2.txt", "LONGFI~1.TXT"};
  std::vector<std::string> expected = {"LONGFI~2.TXT", "README.TXT", "README~1.TXT", "LONGFI~3.TXT",
                                       "LONGFI~1.TXT"};
  EXPECT_EQ(EarlierShortNames(names), expected);
  std::vector<std::string> reversed(names.rbegin(), names.rend());
  std::vector<std::string> reversedExpected(expected.rbegin(), expected.rend());
  EXPECT_EQ(EarlierShortNames(reversed), reversedExpected);

  std::vector<std::string> many;
  for (int i = 0; i < 12; ++i) many.push_back("longfilename" + std::to_string(i) + ".txt");
  auto aliases = EarlierShortNames(many);
  std::set<std::string> distinct(aliases.begin(), aliases.end());
  EXPECT_EQ(distinct.size(), many.size());
  EXPECT_TRUE(distinct.count("LONGF~10.TXT"));
  for (const char* form : {"LONGFI~1.TXT", "LONGF~10", "A~1"})
    EXPECT_TRUE(HasEarlierAliasForm(form));
  for (const char* form : {"LON~NZWM.TXT", "LONG~", "PLAIN.TXT"}) {
    EXPECT_FALSE(HasEarlierAliasForm(form)) << form;
  }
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
  drive.Write("uploads/third long name.zip", "third");
  EXPECT_EQ(ReadAll("C:\\UPLOADS\\MYL~S1FH.ZIP"), "payload");
  EXPECT_EQ(ReadAll("C:\\UPLOADS\\OTH~E72C.ZIP"), "other");
  // The names earlier versions showed, which stored listings hold, still open.
  EXPECT_EQ(ReadAll("C:\\UPLOADS\\MYLONG~1.ZIP"), "payload");
  EXPECT_EQ(ReadAll("C:\\UPLOADS\\thirdl~1.zip"), "third");

  ASSERT_EQ(files->Rename("C:\\UPLOADS\\MYL~S1FH.ZIP", "C:\\UPLOADS\\SHORT.ZIP"), kOk);
  EXPECT_TRUE(std::filesystem::exists(Host("uploads/SHORT.ZIP")));
  EXPECT_FALSE(std::filesystem::exists(Host("uploads/My Long Upload.zip")));

  ASSERT_EQ(files->Delete("c:\\uploads\\oth~e72c.zip"), kOk);
  EXPECT_FALSE(std::filesystem::exists(Host("uploads/other long name.zip")));
  ASSERT_EQ(files->Delete("C:\\UPLOADS\\THIRDL~1.ZIP"), kOk);
  EXPECT_FALSE(std::filesystem::exists(Host("uploads/third long name.zip")));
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
