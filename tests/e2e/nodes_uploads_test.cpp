// What callers on several nodes of one BBS send, through the real door, the
// transfer program and the caller tool: every upload ends where its listing
// says (and is counted then), or is kept for the SysOp; none is lost, none
// becomes a file the door reads, and what a killed door left is kept, not
// handed to the next caller.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "nodes_support.h"
#include "sim_machine.h"

namespace e2e {
namespace {

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Every file below a host directory, by content.
void GatherContents(const std::filesystem::path& directory,
                    std::map<std::string, std::vector<std::string>>& where) {
  std::error_code ignored;
  if (!std::filesystem::is_directory(directory, ignored)) return;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory, ignored)) {
    if (entry.is_regular_file()) where[ReadHostFile(entry.path())].push_back(entry.path());
  }
}

class NodesUploads : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz is not installed";
  }
  // A file on the caller's side to send.
  std::string Upload(const std::string& name, const std::string& content) {
    std::filesystem::path path = work_.path() / ("send" + std::to_string(++sources_)) / name;
    std::filesystem::create_directories(path.parent_path());
    sim::WriteHostFile(path, content);
    return path.string();
  }
  std::string Door(const std::string& name) const {
    return ReadHostFile(bbs_.Host(bbs_.tree().doorDirectory + name));
  }

  sim::TempDirectory work_;
  NodesBbs bbs_{work_.path() / "bbs"};
  int sources_ = 0;
};

// A caller waits at the last prompt with its send list written while other
// callers upload lists of their own under the send list's name: what the
// first caller's transfer sends is still exactly what it queued.
TEST_F(NodesUploads, APlantedSendListNeverReachesATransfer) {
  std::string own = bbs_.AddDownload(1);
  // The upload directory already holds the name: the upload must go elsewhere.
  sim::WriteHostFile(bbs_.Host(bbs_.tree().uploadDirectory + "FILES.2GO"), "a listed file\r\n");
  const std::string secret = bbs_.DropDirectory(2) + "SFDOORS.DAT";
  const std::string planted = secret + "\r\n" + bbs_.Host(secret).string() + "\r\n";
  NodeVisit waiting(bbs_, 1, true, work_.path());
  waiting.Connect();
  ASSERT_TRUE(waiting.QueueAndAskToStart(own)) << waiting.failure() << waiting.shown();
  for (int node : {2, 3}) {
    NodeVisit planter(bbs_, node, true, work_.path(), {Upload("FILES.2GO", planted)});
    planter.Connect();
    EXPECT_TRUE(planter.StartFromMenu() && planter.AnswerDescriptions("list") &&
                planter.LeaveFromStatistics())
        << planter.failure() << planter.shown();
  }
  waiting.Start();
  EXPECT_TRUE(waiting.Leave()) << waiting.failure() << waiting.shown();

  std::map<std::string, std::string> received = waiting.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received.begin()->first, own);
  EXPECT_EQ(received.begin()->second, ReadHostFile(bbs_.Host(bbs_.DownloadPath(own))));
  EXPECT_NE(Door("FILES.2GO"), planted);
  std::string log = bbs_.DoorLog();
  EXPECT_EQ(Occurrences(log, "Uploaded   FILES.2GO"), 0u) << log;
  std::map<std::string, std::vector<std::string>> where;
  GatherContents(bbs_.Host(bbs_.tree().doorDirectory + "KEPT"), where);
  EXPECT_EQ(where[planted].size(), 2u);
}

// Eight callers send a file of the same name at once, and one of them a set
// of names no directory can hold, names of the door's own files and long
// names that share a prefix. Each file is counted exactly when it stands
// where a listing names it; every other one is kept for the SysOp.
TEST_F(NodesUploads, SameNamesAndHostileNamesFromEightNodesAtOnce) {
  constexpr int kNodes = 8;
  std::vector<std::vector<std::string>> uploads(kNodes);
  for (int i = 0; i < kNodes; ++i) {
    uploads[i].push_back(Upload("SAME.TXT", "node " + std::to_string(i + 1) + "'s same.txt"));
  }
  const std::vector<std::string> hostile = {"NUL",
                                            "CON.TXT",
                                            "COM1.TXT",
                                            "CLOCK$",
                                            "HSLINK.EXE",
                                            "FILES.2GO",
                                            "TANDREL.CFG",
                                            "project-part1.zip",
                                            "project-part2.zip",
                                            "project-part3.zip"};
  for (const std::string& name : hostile) uploads[0].push_back(Upload(name, "hostile " + name));
  std::vector<std::unique_ptr<NodeVisit>> visits;
  for (int i = 0; i < kNodes; ++i) {
    visits.push_back(std::make_unique<NodeVisit>(bbs_, i + 1, true, work_.path(), uploads[i]));
  }
  std::vector<std::thread> callers;
  for (auto& visit : visits) {
    callers.emplace_back([&visit] {
      visit->Connect();
      visit->StartFromMenu() && visit->AnswerDescriptions("sent") && visit->LeaveFromStatistics();
    });
  }
  for (std::thread& caller : callers) caller.join();
  for (auto& visit : visits)
    EXPECT_EQ(visit->failure(), "") << visit->shown() << "\ndoor:\n" << visit->Output();

  // Where every content went: nothing lost, nothing twice.
  std::map<std::string, std::vector<std::string>> where;
  GatherContents(bbs_.Host(bbs_.tree().uploadDirectory), where);
  GatherContents(bbs_.Host(bbs_.tree().doorDirectory), where);
  int lost = 0;
  for (const auto& list : uploads) {
    for (const std::string& source : list) {
      size_t copies = where[ReadHostFile(source)].size();
      if (copies != 1) ++lost;
      EXPECT_EQ(copies, 1u) << source;
    }
  }
  EXPECT_EQ(lost, 0);
  // What is listed stands under the listed name, and only that is counted.
  int listed = 0;
  for (const std::string& directory :
       {bbs_.tree().uploadDirectory, bbs_.tree().doorDirectory + "UPLOADS\\"}) {
    std::istringstream lines(ReadHostFile(bbs_.Host(directory + "SFFILES.BBS")));
    for (std::string line; std::getline(lines, line); ++listed) {
      std::string name = line.substr(0, line.find(' '));
      EXPECT_TRUE(std::filesystem::exists(bbs_.Host(directory + name))) << directory << name;
    }
  }
  // SAME.TXT once in the upload directory and once in the fallback; the
  // three long names.
  EXPECT_EQ(listed, 5);
  // What each caller's statistics count is what its drop file is given.
  int counted = 0;
  for (auto& visit : visits) {
    const std::string label = "Files Uploaded........:  ";
    size_t at = visit->shown().rfind(label);
    if (at != std::string::npos) counted += std::atoi(visit->shown().c_str() + at + label.size());
  }
  EXPECT_EQ(counted, listed);
  std::string log = bbs_.DoorLog();
  EXPECT_EQ(Occurrences(log, "\xAE\xAA Uploaded   "), static_cast<size_t>(listed)) << log;
  for (const char* own : {"HSLINK.EXE", "FILES.2GO", "TANDREL.CFG"}) {
    EXPECT_EQ(Door(own).find("hostile"), std::string::npos) << own;
  }
  std::string notes = ReadHostFile(bbs_.Host(bbs_.tree().systemDirectory + "HEYSYSOP.LOG"));
  EXPECT_EQ(Occurrences(notes, " for the SysOp ("), 18u - static_cast<size_t>(listed)) << notes;
}

// A door killed at the description prompt leaves what it received; the next
// door on that node keeps it for the SysOp and credits none of it to its
// own caller.
TEST_F(NodesUploads, WhatAKilledDoorReceivedIsKeptAtTheNextStart) {
  std::vector<std::string> sent = {Upload("FIRST.TXT", "the first upload"),
                                   Upload("SECOND.TXT", "the second upload")};
  {
    NodeVisit killed(bbs_, 4, true, work_.path(), sent);
    killed.Connect();
    ASSERT_TRUE(killed.StartFromMenu()) << killed.failure();
    ASSERT_TRUE(killed.Expect("File description?")) << killed.shown();
    kill(killed.door().pid(), SIGKILL);
    killed.door().WaitExit(kPatience);
  }
  // A staging directory of a killed transfer program, and a swap file of
  // the node's own name.
  std::string work = bbs_.tree().doorDirectory + "TDLTR04.WRK\\";
  sim::WriteHostFile(bbs_.Host(work + ".hslink-777/PART.BIN"), "half a file");
  sim::WriteHostFile(bbs_.Host("C:\\TEMP\\TDLTR04.SWP"), "an old image");
  NodeVisit next(bbs_, 4, true, work_.path());
  next.Connect();
  ASSERT_TRUE(next.Expect("Enter Command")) << next.shown();
  next.Send("q");
  EXPECT_EQ(next.door().WaitExit(kPatience), 0);

  std::filesystem::path kept = bbs_.Host(bbs_.tree().doorDirectory + "KEPT");
  EXPECT_EQ(ReadHostFile(kept / "FIRST.TXT"), "the first upload");
  EXPECT_EQ(ReadHostFile(kept / "SECOND.TXT"), "the second upload");
  EXPECT_EQ(bbs_.WrittenBack().totalUploads, mkbbs::CallerSpec{}.totalUploads);
  EXPECT_EQ(bbs_.WrittenBack().totalUploadKilobytes, mkbbs::CallerSpec{}.totalUploadKilobytes);
  std::string notes = ReadHostFile(bbs_.Host(bbs_.tree().systemDirectory + "HEYSYSOP.LOG"));
  EXPECT_NE(notes.find("NODE 4...\r\n  Tandrel kept FIRST.TXT for the SysOp (left by an earlier "
                       "run):\r\n  16 bytes, "),
            std::string::npos)
      << notes;
  EXPECT_NE(notes.find("Tandrel kept SECOND.TXT"), std::string::npos) << notes;
  EXPECT_EQ(ReadHostFile(kept / ".hslink-777" / "PART.BIN"), "half a file");
  EXPECT_FALSE(std::filesystem::exists(bbs_.Host("C:\\TEMP\\TDLTR04.SWP")));
  EXPECT_TRUE(std::filesystem::is_empty(bbs_.Host(work)));
  EXPECT_EQ(Occurrences(bbs_.DoorLog(), "Uploaded   "), 0u);
}

// The caller goes while the door asks for a description: the files that
// came are filed all the same, with "No description given", and counted in
// the drop file the close writes back.
TEST_F(NodesUploads, AHangUpAtTheDescriptionPromptStillFilesAndCounts) {
  NodeVisit visit(bbs_, 6, true, work_.path(),
                  {Upload("ONE.TXT", std::string(3000, '1')), Upload("TWO.TXT", "two")});
  visit.Connect();
  ASSERT_TRUE(visit.StartFromMenu()) << visit.failure();
  ASSERT_TRUE(visit.Expect("File description?")) << visit.shown();
  visit.HangUp();
  EXPECT_EQ(visit.door().WaitExit(kPatience), 1);

  std::string uploads = bbs_.tree().uploadDirectory;
  EXPECT_EQ(ReadHostFile(bbs_.Host(uploads + "ONE.TXT")), std::string(3000, '1'));
  EXPECT_EQ(ReadHostFile(bbs_.Host(uploads + "TWO.TXT")), "two");
  std::string listing = ReadHostFile(bbs_.Host(uploads + "SFFILES.BBS"));
  EXPECT_EQ(Occurrences(listing, "  No description given\r\n"), 2u) << listing;
  std::string log = bbs_.DoorLog();
  EXPECT_EQ(Occurrences(log, "Uploaded   ONE.TXT"), 1u) << log;
  EXPECT_EQ(Occurrences(log, "Uploaded   TWO.TXT"), 1u) << log;
  EXPECT_NE(log.find("Lost Carrier!"), std::string::npos) << log;
  bbs::CallerRecord after = bbs_.WrittenBack();
  EXPECT_EQ(after.totalUploads, mkbbs::CallerSpec{}.totalUploads + 2);
  EXPECT_EQ(after.totalUploadKilobytes, mkbbs::CallerSpec{}.totalUploadKilobytes + 3);
}

// Neither EMS nor a swap file: the log says the transfer program never ran,
// not that it completed.
TEST_F(NodesUploads, ASwapThatCannotBeHadIsLoggedAsIs) {
  std::filesystem::path temp = bbs_.Host("C:\\TEMP");
  std::filesystem::remove_all(temp);
  sim::WriteHostFile(temp, "TEMP is a file here, no directory");
  NodeVisit visit(bbs_, 5, false, work_.path());
  visit.Connect();
  ASSERT_TRUE(visit.StartFromMenu()) << visit.failure();
  ASSERT_TRUE(visit.Expect("An error occured during shell to HS/Link!!")) << visit.shown();
  ASSERT_TRUE(visit.Expect("Enter Command")) << visit.shown();
  visit.Send("q");
  EXPECT_EQ(visit.door().WaitExit(kPatience), 0);

  std::string log = bbs_.DoorLog();
  EXPECT_NE(log.find("\xF0  Unable to allocate EMS or open swap file!\r\n"), std::string::npos);
  EXPECT_EQ(log.find("with return code = "), std::string::npos) << log;
  EXPECT_NE(log.find("\xE8  HS/Link could not be run at "), std::string::npos) << log;
}

}  // namespace
}  // namespace e2e
