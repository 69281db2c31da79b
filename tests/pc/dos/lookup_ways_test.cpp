// The quick ways of looking names up (the packed index, its cache, the
// lstat() of likely spellings before any listing) against the plain way that
// defines them: the whole directory read, named and searched every time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <set>

#include "dos_fixture.h"
#include "pc/dos/directory_index.h"
#include "pc/dos/dos_path.h"
#include "pc/dos/short_name.h"

namespace pc::dos {
namespace {

class LookupWays : public DosTest {
 protected:
  ~LookupWays() override { UseGeneralLookups(false); }

  // Each query both ways, the quick way first as a look-up that has seen
  // nothing of the directory would, then again with what it has kept.
  void ExpectBothWaysAgree(const std::vector<std::string>& queries) {
    for (const std::string& query : queries) {
      UseGeneralLookups(true);
      std::string general = Answers(query);
      UseGeneralLookups(false);
      EXPECT_EQ(Answers(query), general) << query;
      EXPECT_EQ(Answers(query), general) << query << " (again)";
    }
  }

  // The names a program could ask for a host name by: its spellings, its
  // 8.3 name, the name earlier versions gave it, its 8.3 name cut as a plain
  // pattern would be, and a few near misses.
  std::vector<std::string> QueriesFor(const std::string& directory,
                                      const std::vector<std::string>& hostNames) {
    std::vector<std::string> shortNames = AssignShortNames(hostNames);
    std::vector<std::string> earlier = EarlierShortNames(hostNames);
    std::vector<std::string> names;
    for (size_t i = 0; i < hostNames.size(); ++i) {
      std::string lower = hostNames[i];
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      for (const std::string& name : {hostNames[i], UpperAscii(hostNames[i]), lower, shortNames[i],
                                      earlier[i], hostNames[i] + "X", shortNames[i] + "."}) {
        names.push_back(name);
      }
    }
    for (const char* pattern : {"*.*", "*", "*.ZIP", "PRO*.*", "?E*.TXT", "PRO~*.ZIP", "R*", "*.",
                                "README.*", "MISSING.ZIP", "missing", "A~1", "LONGFI~9.TXT",
                                "PROJEC~1.ZIP", "project-part1.zipx", "LONGFILENAME.ZIPX"}) {
      names.push_back(pattern);
    }
    std::set<std::string> distinct(names.begin(), names.end());
    std::vector<std::string> queries;
    for (const std::string& name : distinct) queries.push_back(directory + name);
    return queries;
  }
};

const std::vector<std::string> kMixedNames = {"PLAIN.ZIP",
                                              "lower.zip",
                                              "Mixed.Zip",
                                              "readme.txt",
                                              "README.TXT",
                                              "Readme.txt",
                                              "notes.TXT",
                                              "Notes.txt",
                                              "project-part1.zip",
                                              "project-part2.zip",
                                              "project-part3.zip",
                                              "PROJECT.ZIP",
                                              "report-2024-q1.pdf",
                                              "Report-2024-Q1.pdf",
                                              "report-2024-q2.pdf",
                                              "my file.zip",
                                              "LONGFI~1.TXT",
                                              "longfilename1.txt",
                                              "longfilename2.txt",
                                              ".profile",
                                              "trailing.",
                                              "caf\xC3\xA9.txt",
                                              "x.html",
                                              "FILE",
                                              "file.",
                                              "A~1",
                                              "a long name.txt"};

TEST_F(LookupWays, EveryKindOfNameIsAnsweredAlikeBothWays) {
  for (const std::string& name : kMixedNames) drive.Write("area/" + name, name);
  // A host file named as another's alias: the clash the aliases must survive.
  drive.Write("area/" + AliasOf("a long name.txt"), "clash");
  std::filesystem::create_directories(Host("area/Long Directory"));
  drive.Write("area/Long Directory/inner file.zip", "inner");
  std::vector<std::string> names = kMixedNames;
  names.push_back(AliasOf("a long name.txt"));
  names.push_back("Long Directory");
  std::vector<std::string> queries = QueriesFor("C:\\AREA\\", names);
  queries.push_back("C:\\area\\long directory\\INNER FILE.ZIP");
  queries.push_back("C:\\AREA\\" + AliasOf("Long Directory") + "\\" + AliasOf("inner file.zip"));
  queries.push_back("C:\\AREA\\LONGDI~1\\*.*");

  ExpectBothWaysAgree(queries);  // a directory that just changed: never kept
  Settle("area");
  ExpectBothWaysAgree(queries);  // kept, and checked against its status
}

TEST_F(LookupWays, RandomDirectoriesAreAnsweredAlikeBothWays) {
  const std::vector<std::string> parts = {"a", "B", "read", "ME",   "project", "-part", "1",   "2",
                                          " ", ".", ".zip", ".TXT", "~1",      "x",     "Long"};
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    std::mt19937 random(seed);
    std::string directory = "dir" + std::to_string(seed);
    std::filesystem::create_directories(Host(directory));
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
      std::string name;
      for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n)
        name += parts[random() % parts.size()];
      if (name == "." || name == ".." || std::filesystem::exists(Host(directory + "/" + name))) {
        continue;
      }
      drive.Write(directory + "/" + name, name);
      names.push_back(name);
    }
    Settle(directory);
    ExpectBothWaysAgree(QueriesFor("C:\\" + directory + "\\", names));
  }
}

}  // namespace
}  // namespace pc::dos
