/*
 * Two threads, each with its own simulated machine, append captures to one TANDREL.CAP through
 * AppendCapture, since drive C: of both is the same host directory. The file is read once both
 * threads are joined. It must then split from its first byte to its last into whole captures of
 * one node or the other, in whatever order they landed.
 */
#include "console/capture_file.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "sim_machine.h"

namespace console {
namespace {

// A capture as the chat makes it: 200 lines, each telling whose it is.
std::string CaptureOf(char node) {
  std::string text;
  for (int line = 0; line < 200; ++line) {
    // With its line end a line is 43 to 79 bytes long, and the 200 lines come to 12035 bytes.
    text += std::string(1, node) + std::string(40 + line % 37, node) + "\r\n";
  }
  return text;
}

TEST(CaptureFile, TwoNodesCapturingIntoOneDirectoryNeverInterleave) {
  sim::TempDirectory shared;
  constexpr int kCaptures = 40;
  auto node = [&](char name) {
    sim::SimOptions options;
    options.machineFile = "[drives]\nC = " + shared.path().string() + "\n";
    sim::SimMachine machine(options);
    const std::string text = CaptureOf(name);
    for (int i = 0; i < kCaptures; ++i) {
      EXPECT_EQ(AppendCapture(machine.machine().files(), text), pc::dos::kOk);
    }
  };
  std::thread first(node, '1');
  std::thread second(node, '2');
  first.join();
  second.join();

  std::string file = shared.Read("TANDREL.CAP");
  const std::string one = CaptureOf('1'), two = CaptureOf('2');
  ASSERT_EQ(file.size(), kCaptures * (one.size() + two.size()));
  int ones = 0, twos = 0;
  for (size_t at = 0; at < file.size();) {
    if (file.compare(at, one.size(), one) == 0) {
      ++ones;
      at += one.size();
    } else if (file.compare(at, two.size(), two) == 0) {
      ++twos;
      at += two.size();
    } else {
      FAIL() << "a torn capture at byte " << at;
    }
  }
  EXPECT_EQ(ones, kCaptures);
  EXPECT_EQ(twos, kCaptures);
}

}  // namespace
}  // namespace console
