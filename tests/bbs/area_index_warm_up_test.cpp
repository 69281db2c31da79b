// The areas' indexes read ahead in the machine's idle time against first
// look-ups that find nothing kept: the same answers for every kind of name,
// and what another node changes afterwards is seen at once.
#include "bbs/area_index_warm_up.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bbs/area_listing.h"
#include "format/fixed_heap.h"
#include "host_files.h"
#include "pc/dos/directory_index.h"
#include "pc/dos/short_name.h"
#include "sim_machine.h"

namespace bbs {
namespace {

class AreaWarmUpTest : public ::testing::Test {
 protected:
  ~AreaWarmUpTest() override { pc::dos::ForgetKeptIndexes(); }

  void AddArea(const std::string& dosDirectory) {
    FileArea& area = table.areas[table.areaCount++];
    area.directory = format::HeapString::Store(heap, dosDirectory);
    area.accessible = true;
  }
  std::string Host(const std::string& relative) { return (sim.root() / relative).string(); }
  void Write(const std::string& relative) { sim.drive().Write(relative, relative); }
  // Long unchanged, as a BBS's areas are: their indexes are kept.
  void Settle(const std::string& relative) {
    ASSERT_TRUE(sim::DateHostDirectory(Host(relative), -3600));
  }
  // Changed as far as the run can tell however slowly it goes: its time is
  // ahead of the clock, so the directory never counts as settled.
  void Freshen(const std::string& relative) {
    ASSERT_TRUE(sim::DateHostDirectory(Host(relative), 3600));
  }
  bool Kept(const std::string& relative) {
    auto status = pc::dos::StatusOfDirectory(Host(relative));
    return status && pc::dos::KeptIndexOf(Host(relative), *status) != nullptr;
  }
  // Idle passes until the warm-up is done; how many it took.
  int IdleUntilWarm() {
    WarmAreaIndexesWhileIdle(sim.machine(), heap, table);
    int passes = 0;
    while (sim.machine().IdleWorkPending() && passes < 100000) {
      sim.machine().Idle();
      ++passes;
    }
    return passes;
  }

  // What the door learns of one name in every area: the duplicate check of
  // an upload, and per area the search a download by name or a name search
  // makes, with the host file it opens.
  std::string Answers(const std::string& name) {
    pc::dos::FileSystem& files = sim.machine().files();
    std::string text = IsDuplicateName(files, heap, table, name) ? "duplicate" : "new";
    for (int number = 1; number <= table.areaCount; ++number) {
      std::string directory = table.area(number).directory.Read(heap);
      pc::dos::FindData data;
      text += " | " + std::to_string(number) + ":";
      for (uint16_t e = files.FindFirst(directory + name, 0, data); e == pc::dos::kOk;
           e = files.FindNext(data)) {
        text += " " + data.name + " " + std::to_string(data.size);
        // The host file a plain name opens (a search's many are opened the same way).
        if (name.find_first_of("*?") == std::string::npos) {
          text += " " + files.HostPath(directory + data.name).value;
        }
      }
    }
    return text;
  }

  sim::SimMachine sim;
  format::FixedHeap heap{1 << 16};
  FileAreaTable table;
};

TEST_F(AreaWarmUpTest, LookUpsThroughIndexesWarmedWhileIdleAnswerAsFirstLookUps) {
  const std::vector<std::string> names = {"PLAIN.ZIP",
                                          "lower.zip",
                                          "Mixed.Zip",
                                          "readme.txt",
                                          "README.TXT",
                                          "Readme.txt",
                                          "A Long Mixed-Case Name.Zip",
                                          "FILE",
                                          "project-part1.zip",
                                          "project-part2.zip"};
  for (const std::string& name : names) Write("files/one/" + name);
  // Big enough that its index takes several idle passes, with long names
  // among the short ones.
  std::vector<std::string> bigNames;
  for (int i = 0; i < 4500; ++i) {
    bigNames.push_back(i % 3 == 0 ? "Long Upload Number " + std::to_string(i) + ".zip"
                                  : "UP" + std::to_string(i) + ".ZIP");
    Write("files/big/" + bigNames.back());
  }
  // Every name of it in capitals, as the search for a download finds it.
  auto everyBigName = [&] {
    std::string text;
    for (const std::string& name : bigNames) {
      pc::dos::FindData data;
      uint16_t found =
          sim.machine().files().FindFirst("C:\\FILES\\BIG\\" + pc::dos::UpperAscii(name), 0, data);
      text += std::to_string(found) + " " + data.name + ";";
    }
    return text;
  };

  Write("files/fresh/NEW.ZIP");
  for (const char* settled : {"files", "files/one", "files/big"}) Settle(settled);
  Freshen("files/fresh");
  AddArea("C:\\FILES\\ONE\\");
  AddArea("C:\\FILES\\MISSING\\");  // not there: skipped, the look-up says so
  AddArea("c:\\files\\big\\");
  AddArea("C:\\FILES\\FRESH\\");  // just changed: not kept, so not read ahead
  AddArea("C:\\FILES\\ONE\\");    // the same directory again

  std::vector<std::string> queries = {"NOWHERE.ZIP", "PLAIN.ZIP",  "plain.zip",
                                      "readme.TXT",  "README.TXT", "a long mixed-case name.zip",
                                      "UP1.ZIP",     "up2.zip",    "*.ZIP",
                                      "PRO*.*",      "FILE.",      "NOMATCH*.ZIP",
                                      "UP1*.ZIP",    "LON*.ZIP",   "NEW.ZIP"};
  queries.push_back(pc::dos::AliasOf("A Long Mixed-Case Name.Zip"));
  queries.push_back(pc::dos::AliasOf("project-part2.zip"));
  queries.push_back(pc::dos::AliasOf("Long Upload Number 300.zip"));
  std::vector<std::string> first;
  for (const std::string& query : queries) {
    pc::dos::ForgetKeptIndexes();
    first.push_back(Answers(query));
  }
  pc::dos::ForgetKeptIndexes();
  std::string firstBigNames = everyBigName();

  pc::dos::ForgetKeptIndexes();
  int passes = IdleUntilWarm();
  EXPECT_GT(passes, 3);  // the big area in slices
  EXPECT_TRUE(Kept("files/one"));
  EXPECT_TRUE(Kept("files/big"));
  EXPECT_FALSE(Kept("files/fresh"));
  for (size_t i = 0; i < queries.size(); ++i) {
    EXPECT_EQ(Answers(queries[i]), first[i]) << queries[i];
  }
  EXPECT_EQ(everyBigName(), firstBigNames);
}

TEST_F(AreaWarmUpTest, WhatAnotherNodeChangesAfterTheWarmUpIsSeenByTheNextLookUp) {
  for (const char* name : {"OLD.ZIP", "GONE.ZIP", "Long file name.zip"})
    Write("area/" + std::string(name));
  Settle("area");
  AddArea("C:\\AREA\\");
  IdleUntilWarm();
  ASSERT_TRUE(Kept("area"));
  ASSERT_EQ(std::system(("cd '" + Host("area") +
                         "' && touch NEW.ZIP && mv OLD.ZIP MOVED.ZIP && rm GONE.ZIP && "
                         "mv 'Long file name.zip' 'Other long name.zip'")
                            .c_str()),
            0);
  pc::dos::FileSystem& files = sim.machine().files();
  const struct {
    std::string name;
    bool there;
  } cases[] = {
      {"NEW.ZIP", true},
      {"old.zip", false},
      {"moved.zip", true},
      {"GONE.ZIP", false},
      {pc::dos::AliasOf("Other long name.zip"), true},
      {pc::dos::AliasOf("Long file name.zip"), false},
      {"other LONG name.zip", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsDuplicateName(files, heap, table, c.name), c.there) << c.name;
    pc::dos::FindData data;
    EXPECT_EQ(files.FindFirst("C:\\AREA\\" + c.name, 0, data) == pc::dos::kOk, c.there) << c.name;
  }
}

}  // namespace
}  // namespace bbs
