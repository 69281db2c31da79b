// Many nodes of one BBS at once, as a BBS runs them: one door directory, one
// TEMP, one caller log, a door per node started from the same tree. Each
// caller queues a file of its own and receives it with lrzsz; what each gets
// must be exactly its own file, whole, whatever the other nodes do meanwhile.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "nodes_support.h"
#include "sim_machine.h"

namespace e2e {
namespace {

struct ManyCase {
  int nodes;
  bool withEms;
};

class ManyNodes : public testing::TestWithParam<ManyCase> {};

TEST_P(ManyNodes, EveryCallerReceivesExactlyItsOwnFile) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz is not installed";
  const ManyCase c = GetParam();
  sim::TempDirectory work;
  NodesBbs bbs(work.path() / "bbs");
  std::vector<std::string> names;
  std::vector<std::unique_ptr<NodeVisit>> visits;
  for (int node = 1; node <= c.nodes; ++node) {
    names.push_back(bbs.AddDownload(node));
    visits.push_back(std::make_unique<NodeVisit>(bbs, node, c.withEms, work.path()));
  }
  // All callers at once, each on its own thread, as the nodes of a BBS are.
  std::vector<std::thread> callers;
  for (size_t i = 0; i < visits.size(); ++i) {
    callers.emplace_back([&, i] {
      NodeVisit& visit = *visits[i];
      visit.Connect();
      if (!visit.QueueAndAskToStart(names[i])) return;
      visit.Start();
      visit.Leave();
    });
  }
  for (std::thread& caller : callers) caller.join();

  int losses = 0;
  std::string log = bbs.DoorLog();
  for (size_t i = 0; i < visits.size(); ++i) {
    const NodeVisit& visit = *visits[i];
    EXPECT_EQ(visit.failure(), "") << visit.Output() << visit.shown();
    std::map<std::string, std::string> received = visit.Received();
    std::string own = ReadHostFile(bbs.Host(bbs.DownloadPath(names[i])));
    bool exact = received.size() == 1 && received.begin()->first == names[i] &&
                 received.begin()->second == own;
    if (!exact) ++losses;
    EXPECT_TRUE(exact) << "node " << visit.node() << " received " << received.size()
                       << " files, first " << (received.empty() ? "" : received.begin()->first);
    size_t logged = 0;
    for (size_t at = log.find(" Downloaded " + names[i] + "\r\n"); at != std::string::npos;
         at = log.find(" Downloaded " + names[i] + "\r\n", at + 1)) {
      ++logged;
    }
    EXPECT_EQ(logged, 1u) << names[i];
  }
  EXPECT_EQ(losses, 0) << "of " << c.nodes << " visits";
  size_t completed = 0;
  for (size_t at = log.find(" with return code = 0\r\n"); at != std::string::npos;
       at = log.find(" with return code = 0\r\n", at + 1)) {
    ++completed;
  }
  EXPECT_EQ(completed, static_cast<size_t>(c.nodes)) << log;
  EXPECT_EQ(log.find("Unable to allocate EMS or open swap file!"), std::string::npos) << log;
  for (int node = 1; node <= c.nodes; ++node) {
    EXPECT_FALSE(std::filesystem::exists(bbs.Host("C:\\TEMP\\TDLTR" + NodeText(node) + ".SWP")));
    EXPECT_FALSE(std::filesystem::exists(
        bbs.Host(bbs.tree().doorDirectory + "FILES" + NodeText(node) + ".2GO")));
  }
}

INSTANTIATE_TEST_SUITE_P(OneTree, ManyNodes,
                         testing::Values(ManyCase{16, true}, ManyCase{16, false},
                                         ManyCase{32, true}, ManyCase{32, false}),
                         [](const testing::TestParamInfo<ManyCase>& info) {
                           return std::to_string(info.param.nodes) + "Nodes" +
                                  (info.param.withEms ? "WithEms" : "WithoutEms");
                         });

}  // namespace
}  // namespace e2e
