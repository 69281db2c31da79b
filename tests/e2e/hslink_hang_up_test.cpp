// A caller who types while the door's ZMODEM send starts and then hangs up:
// the transfer program and its sender spun and waited for ever, and the door
// with them. The node must be free again within seconds.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "e2e_support.h"
#include "sim_machine.h"

namespace e2e {
namespace {

constexpr double kPatience = 20;
// The literal is split because a hex escape takes in every hex digit that follows it: in one
// piece, the B and the zeros of "B00" would be read as part of \x18.
const std::string kZmodemOffer =
    "**\x18"
    "B00";

// The parameter picks the caller's line: true for a pty, false for TCP on the loopback.
class HslinkHangUp : public testing::TestWithParam<bool> {};

TEST_P(HslinkHangUp, FreesTheNodeWhenTheCallerHangsUpAsTheSendStarts) {
  for (const char* program : {"sz", "rz"}) {
    if (!HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
  }
  bool onPty = GetParam();
  sim::TempDirectory directory;
  int port = FreeLoopbackPort();
  mkbbs::BbsOptions options = e2e::SampleBbsOptions();
  options.caller.connectSpeed = 38400;
  options.caller.ansiGraphics = false;
  options.transferProgram = std::filesystem::path(HSLINK_BINARY);
  options.events = {mkbbs::EventFields{}};
  std::filesystem::path link = directory.path() / "line";
  options.serialBinding =
      onPty ? "pty " + link.string() : "tcp-listen 127.0.0.1:" + std::to_string(port);
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(directory.path() / "bbs", options);
  std::string download;
  for (const mkbbs::GeneratedArea& area : tree.areas) {
    for (const mkbbs::GeneratedFile& file : area.files) {
      // Takes the first non-empty file this caller may download: the area's level is at most the
      // caller's, and the area does not ask for an exact level.
      bool open =
          area.fields.accessLevel <= options.caller.securityLevel && !area.fields.exactLevel;
      if (open && file.size > 0 && download.empty()) download = file.name;
    }
  }
  // With an empty name, the first file prompt below would get a bare Enter and nothing would be
  // queued.
  ASSERT_FALSE(download.empty());
  ChildProcess door({TANDREL_BINARY, tree.DoorArguments()},
                    {"TANDREL_MACHINE=" + tree.machineFile.string()},
                    directory.path() / "door-output.txt");
  std::optional<CallerLine> caller =
      onPty ? CallerLine::OpenPty(link, kPatience) : CallerLine::ConnectTcp(port, kPatience);
  ASSERT_TRUE(caller.has_value());
  // A failed ASSERT_TRUE returns from this lambda only: that step's keys are not sent, but the
  // steps after it still run.
  auto step = [&](const std::string& shown, const std::string& keys) {
    ASSERT_TRUE(caller->WaitForNext(shown, kPatience)) << shown << "\n" << caller->received();
    caller->Send(keys);
  };
  step("Enter Command", "d");
  step("Enter Command", "a");
  step("File to download?", download + "\r");
  // An empty answer ends the list of files.
  step("File to download?", "\r");
  step("Enter Command", "s");
  step("to start transfer? ", "\r");
  // The typed text goes out as soon as the offer is seen, and the line drops right after it, so
  // the sender gets no ZMODEM answer.
  step(kZmodemOffer, "hello");
  caller->HangUp();

  // A door still running after kPatience seconds yields no exit code, which fails this comparison
  // too.
  EXPECT_EQ(door.WaitExit(kPatience), 1);
  std::string log = ReadHostFile(tree.HostPath(tree.bbsDirectory + "CALLERS.TMP"));
  EXPECT_NE(log.find("Lost Carrier!"), std::string::npos) << log;
  EXPECT_EQ(log.find("Downloaded"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Lines, HslinkHangUp, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "OnPty" : "OverTcp";
                         });

}  // namespace
}  // namespace e2e
