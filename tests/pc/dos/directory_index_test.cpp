#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "dos_fixture.h"
#include "pc/dos/directory_index.h"
#include "pc/dos/short_name.h"

namespace pc::dos {
namespace {

class DirectoryIndexTest : public DosTest {
 protected:
  // Long unchanged, so that its index is kept between lookups.
  void Settle(const std::string& relative) {
    timespec old[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Host(relative).c_str(), old, 0), 0);
  }
  bool Finds(std::string_view path) {
    FindData data;
    return files->FindFirst(path, 0, data) == kOk;
  }
  // Another process changes the directory, as another node would.
  void InAnotherProcess(const std::string& command) {
    ASSERT_EQ(std::system(("cd '" + Host("area") + "' && " + command).c_str()), 0);
  }
};

TEST_F(DirectoryIndexTest, WhatAnotherProcessAddsRemovesOrRenamesIsSeenAtOnce) {
  drive.Write("area/OLD.ZIP", "1");
  drive.Write("area/GONE.ZIP", "2");
  drive.Write("area/Long file name.zip", "3");
  Settle("area");
  EXPECT_FALSE(Finds("C:\\AREA\\NEW.ZIP"));
  EXPECT_TRUE(Finds("C:\\AREA\\OLD.ZIP"));
  EXPECT_TRUE(Finds("C:\\area\\gone.zip"));
  EXPECT_TRUE(Finds("C:\\area\\LONGFI~1.ZIP"));

  InAnotherProcess(
      "touch NEW.ZIP && mv OLD.ZIP MOVED.ZIP && rm GONE.ZIP && "
      "mv 'Long file name.zip' 'Other long name.zip'");
  EXPECT_TRUE(Finds("C:\\AREA\\NEW.ZIP"));
  EXPECT_FALSE(Finds("C:\\AREA\\OLD.ZIP"));
  EXPECT_TRUE(Finds("C:\\AREA\\moved.zip"));
  EXPECT_FALSE(Finds("C:\\area\\gone.zip"));
  EXPECT_TRUE(Finds("C:\\area\\OTHERL~1.ZIP"));
  EXPECT_FALSE(Finds("C:\\area\\LONGFI~1.ZIP"));
}

TEST_F(DirectoryIndexTest, TheSameDirectoryReplacedUnderItsNameIsReadAgain) {
  drive.Write("area/FIRST.ZIP", "1");
  Settle("area");
  EXPECT_TRUE(Finds("C:\\AREA\\first.zip"));
  InAnotherProcess("cd .. && mv area old && mkdir area && touch area/SECOND.ZIP");
  Settle("area");  // even with an old time stamp, it is another directory
  EXPECT_FALSE(Finds("C:\\AREA\\first.zip"));
  EXPECT_TRUE(Finds("C:\\AREA\\second.zip"));
}

TEST_F(DirectoryIndexTest, LookupsByEveryName) {
  DirectoryIndex index({"readme.txt", "README.TXT", "A long one", "Notes.Txt"});
  std::string alias = AliasOf("A long one");
  EXPECT_EQ(index.Find("README.TXT")->hostName, "README.TXT");  // exact spelling first
  EXPECT_EQ(index.Find("readme.txt")->hostName, "readme.txt");
  EXPECT_EQ(index.Find("Readme.Txt")->hostName, "README.TXT");  // its 8.3 name
  EXPECT_EQ(index.Find(alias)->hostName, "A long one");
  EXPECT_EQ(index.Find(UpperAscii(alias))->shortName, alias);
  EXPECT_EQ(index.Find("a LONG one")->hostName, "A long one");  // any case
  EXPECT_EQ(index.Find("NOTES.TXT")->shortName, "NOTES.TXT");
  EXPECT_EQ(index.Find("missing"), std::nullopt);
  EXPECT_EQ(index.FindShortName(AliasOf("readme.txt"))->hostName, "readme.txt");
  EXPECT_EQ(index.FindShortName("notes.txt"), std::nullopt);  // 8.3 names are capitals
  EXPECT_EQ(IndexOfDirectory(Host("no such directory")), nullptr);
}

TEST_F(DirectoryIndexTest, APlainPatternMatchesTheNameItStandsFor) {
  drive.Write("area/FILE", "1");
  drive.Write("area/LONGFILE.ZIP", "2");
  EXPECT_TRUE(Finds("C:\\AREA\\FILE."));
  EXPECT_TRUE(Finds("C:\\AREA\\LONGFILENAME.ZIPX"));
  EXPECT_FALSE(Finds("C:\\AREA\\FILE.Z"));
}

}  // namespace
}  // namespace pc::dos
