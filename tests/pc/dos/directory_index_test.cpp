#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "dos_fixture.h"
#include "pc/dos/directory_index.h"
#include "pc/dos/short_name.h"

namespace pc::dos {
namespace {

class DirectoryIndexTest : public DosTest {
 protected:
  bool Finds(std::string_view path) {
    FindData data;
    return files->FindFirst(path, 0, data) == kOk;
  }
  // Host name -> 8.3 name of every entry, as a directory search shows them.
  std::map<std::string, std::string> ShownNames() {
    std::map<std::string, std::string> shown;
    FindData data;
    for (uint16_t e = files->FindFirst("C:\\AREA\\*.*", 0, data); e == kOk;
         e = files->FindNext(data)) {
      std::string host = files->HostPath("C:\\AREA\\" + data.name).value;
      shown[std::filesystem::path(host).filename().string()] = data.name;
    }
    return shown;
  }
  // The same, worked out by a process of its own (forked, reading the
  // directory afresh without this process's kept indexes).
  std::map<std::string, std::string> ShownNamesInAnotherProcess() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
      close(pipeEnds[0]);
      std::string text;
      if (auto index = DirectoryIndex::Read(Host("area"))) {
        index->ForEach([&](std::string_view host, std::string_view shortName) {
          text.append(host).append(1, '\t').append(shortName).append(1, '\n');
        });
      }
      ssize_t ignored = write(pipeEnds[1], text.data(), text.size());
      (void)ignored;
      _exit(0);
    }
    close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    std::map<std::string, std::string> shown;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      size_t tab = line.find('\t');
      shown[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return shown;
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
  EXPECT_TRUE(Finds("C:\\area\\" + AliasOf("Long file name.zip")));

  InAnotherProcess(
      "touch NEW.ZIP && mv OLD.ZIP MOVED.ZIP && rm GONE.ZIP && "
      "mv 'Long file name.zip' 'Other long name.zip'");
  EXPECT_TRUE(Finds("C:\\AREA\\NEW.ZIP"));
  EXPECT_FALSE(Finds("C:\\AREA\\OLD.ZIP"));
  EXPECT_TRUE(Finds("C:\\AREA\\moved.zip"));
  EXPECT_FALSE(Finds("C:\\area\\gone.zip"));
  EXPECT_TRUE(Finds("C:\\area\\OTHERL~1.ZIP"));
  EXPECT_FALSE(Finds("C:\\area\\LONGFI~1.ZIP"));
  EXPECT_TRUE(Finds("C:\\area\\" + AliasOf("Other long name.zip")));
  EXPECT_FALSE(Finds("C:\\area\\" + AliasOf("Long file name.zip")));
}

// Several nodes share an area: what one shows a caller, another must open.
// Twelve uploads sharing a prefix arrive one at a time while another process
// lists the area and removes some; every name keeps the alias it first had,
// and the other process shows each file under the same one.
TEST_F(DirectoryIndexTest, EveryProcessShowsAFileUnderTheSameNameAsItComesAndGoes) {
  std::filesystem::create_directories(Host("area"));
  std::map<std::string, std::string> firstShown;  // host name -> 8.3 name
  for (int part = 1; part <= 12; ++part) {
    std::string name = "project-part" + std::to_string(part) + ".zip";
    drive.Write("area/" + name, name);
    if (part % 4 == 0) InAnotherProcess("rm project-part" + std::to_string(part - 2) + ".zip");
    std::map<std::string, std::string> here = ShownNames();
    EXPECT_EQ(ShownNamesInAnotherProcess(), here) << "after part " << part;
    for (const auto& [host, shown] : here) {
      EXPECT_EQ(firstShown.emplace(host, shown).first->second, shown) << host;
      EXPECT_EQ(ReadAll("C:\\AREA\\" + shown), host);
    }
  }
  EXPECT_EQ(firstShown.size(), 12u);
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
