// The index of a directory read ahead in slices against the one a first
// look-up reads in one go: the same answers, and nothing kept that the
// directory's status would not keep.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dos_fixture.h"
#include "pc/dos/directory_index.h"
#include "pc/dos/dos_path.h"
#include "pc/dos/short_name.h"

namespace pc::dos {
namespace {

class IndexAheadTest : public DosTest {
 protected:
  ~IndexAheadTest() override { ForgetKeptIndexes(); }

  std::shared_ptr<const DirectoryIndex> Kept(const std::string& relative) {
    auto status = StatusOfDirectory(Host(relative));
    return status ? KeptIndexOf(Host(relative), *status) : nullptr;
  }
  // Calls until the directory is done; how many it took.
  int ReadAhead(std::string_view dosDirectory, size_t slice) {
    int calls = 1;
    while (files->IndexAhead(dosDirectory, slice)) ++calls;
    return calls;
  }
};

// Names of every kind a slice may end inside of: own 8.3 names, names one
// apart from case (several folding alike), long names with aliases, a host
// file named as another's alias, and enough of them that the alias phases
// take several slices too.
std::vector<std::string> AreaNames() {
  std::vector<std::string> names = {"PLAIN.ZIP",
                                    "lower.zip",
                                    "Mixed.Zip",
                                    "readme.txt",
                                    "README.TXT",
                                    "Readme.txt",
                                    "FILE",
                                    "file.",
                                    "my file.zip",
                                    "A~1",
                                    "Project Part One of the Set.zip",
                                    "caf\xC3\xA9.txt"};
  names.push_back(AliasOf("my file.zip"));
  for (int i = 0; i < 40; ++i) {
    names.push_back("Long Mixed Name " + std::to_string(i) + ".Zip");
    names.push_back("SHORT" + std::to_string(i) + ".ZIP");
  }
  return names;
}

std::vector<std::string> Queries(const std::vector<std::string>& names) {
  std::vector<std::string> queries;
  for (const std::string& name : names) {
    queries.push_back("C:\\AREA\\" + name);
    queries.push_back("C:\\area\\" + UpperAscii(name));
  }
  for (const char* other : {"Missing.zip", "NOWHERE.ZIP", "*.*", "*.ZIP", "LONGMI~*.ZIP", "R*",
                            "PRO*.*", "README.*", "FILE.", "LONGMIXEDNAME.ZIPX"}) {
    queries.push_back(std::string("C:\\AREA\\") + other);
  }
  queries.push_back("C:\\AREA\\" + AliasOf("Project Part One of the Set.zip"));
  queries.push_back("C:\\AREA\\" + AliasOf("Long Mixed Name 7.Zip"));
  return queries;
}

TEST_F(IndexAheadTest, AnIndexReadAheadInSlicesAnswersAsAFirstLookUpDoes) {
  std::vector<std::string> names = AreaNames();
  for (const std::string& name : names) drive.Write("area/" + name, name);
  Settle("area");
  std::vector<std::string> queries = Queries(names);
  std::vector<std::string> first;
  for (const std::string& query : queries) {
    ForgetKeptIndexes();
    first.push_back(Answers(query));
  }
  for (size_t slice : {size_t{1}, size_t{3}, size_t{64}, FileSystem::kIndexAheadSlice}) {
    ForgetKeptIndexes();
    int calls = ReadAhead("C:\\AREA\\", slice);
    EXPECT_EQ(calls > 1, slice < names.size()) << slice;
    ASSERT_NE(Kept("area"), nullptr) << slice;
    for (size_t i = 0; i < queries.size(); ++i) {
      EXPECT_EQ(Answers(queries[i]), first[i]) << queries[i] << ", slices of " << slice;
    }
  }
}

TEST_F(IndexAheadTest, WhatIsKeptIsNotReadAgainAndWhatCannotBeKeptIsNotRead) {
  drive.Write("kept/ONE.ZIP", "1");
  drive.Write("fresh/TWO.ZIP", "2");
  drive.Write("a file", "not a directory");
  Settle("kept");
  Freshen("fresh");
  FindData data;
  ASSERT_EQ(files->FindFirst("C:\\KEPT\\*.*", 0, data), kOk);
  auto keptBefore = Kept("kept");
  ASSERT_NE(keptBefore, nullptr);
  EXPECT_EQ(ReadAhead("C:\\KEPT\\", 1), 1);
  EXPECT_EQ(Kept("kept"), keptBefore);  // the same index, not read again
  // Just changed: a look-up would not keep its index either.
  EXPECT_EQ(ReadAhead("C:\\FRESH\\", 1), 1);
  EXPECT_EQ(Kept("fresh"), nullptr);
  for (const char* nothing : {"C:\\MISSING\\", "C:\\A FILE", "Q:\\", "C:\\KEPT\\ONE.ZIP\\"}) {
    EXPECT_EQ(ReadAhead(nothing, 1), 1) << nothing;
  }
}

// Another node changes the area while its index is read in slices: what was
// read may mix before and after, so none of it is kept, and the look-up sees
// the directory as it is.
TEST_F(IndexAheadTest, ADirectoryChangedWhileItIsReadAheadIsNotKept) {
  for (int i = 0; i < 20; ++i) drive.Write("area/FILE" + std::to_string(i) + ".ZIP", "x");
  Settle("area");
  auto before = StatusOfDirectory(Host("area"));
  ASSERT_TRUE(files->IndexAhead("C:\\AREA\\", 2));
  ASSERT_EQ(std::system(("cd '" + Host("area") + "' && touch NEW.ZIP && rm FILE3.ZIP").c_str()), 0);
  while (files->IndexAhead("C:\\AREA\\", 2)) {
  }
  EXPECT_EQ(KeptIndexOf(Host("area"), *before), nullptr);
  FindData data;
  EXPECT_EQ(files->FindFirst("C:\\AREA\\new.zip", 0, data), kOk);
  EXPECT_EQ(files->FindFirst("C:\\AREA\\FILE3.ZIP", 0, data), kNoMoreFiles);
}

}  // namespace
}  // namespace pc::dos
