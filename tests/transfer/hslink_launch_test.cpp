#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pc/tick_count.h"

#include "scripted_caller.h"
#include "scripted_console.h"
#include "transfer/hslink_command.h"
#include "transfer_fixture.h"

namespace transfer {
namespace {

using testing::PlainCaller;
using testing::TransferFixture;

constexpr char kPrompt[] = "<G>oodbye after transfer, <A>bort, or <ENTER> to start transfer? ";
constexpr char kStatistics[] = "Press any key to continue....";

// S at the menu, the answer at the prompt, a key at the statistics when a
// clean run shows them, and Q at the menu.
void ScriptTransfer(sim::ScriptedConsole& console, const std::string& answer,
                    bool statistics = true) {
  console.WhenShown("Enter Command", sim::Typed("s"));
  if (!answer.empty()) console.WhenShown("to start transfer?", sim::Typed(answer));
  if (statistics) console.WhenShown(kStatistics, sim::Typed(" "));
  console.WhenShown("Enter Command", sim::Typed("q"));
}

mkbbs::BbsOptions WithConfig(std::vector<std::string> keys) {
  mkbbs::BbsOptions options = PlainCaller();
  options.configKeys = std::move(keys);
  return options;
}

TEST(HsLinkLaunch, PromptKeys) {
  const struct {
    const char* keys;
    bool ran;
    bool loggedOff;
  } cases[] = {
      {"\r", true, false}, {"g", true, true},      {"G", true, true},    {"a", false, false},
      {"A", false, false}, {"\x1b", false, false}, {"xa", false, false}, {"xg", true, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.keys);
    TransferFixture t;
    sim::ScriptedConsole console(t.bbs.machine());
    console.WhenShown("Enter Command", sim::Typed("s"));
    console.WhenShown("to start transfer?", sim::Typed(test.keys));
    if (!test.loggedOff) {
      if (test.ran) console.WhenShown(kStatistics, sim::Typed(" "));
      console.WhenShown("Enter Command", sim::Typed("q"));
    }

    EXPECT_EQ(t.bbs.Run(), 0);

    EXPECT_EQ(t.executor.runs.size(), test.ran ? 1u : 0u);
    EXPECT_EQ(t.Logged("JOHN SAMPLE logged off via Tandrel v0.33\xE1"), test.loggedOff);
    // The send list is written before the prompt, whatever the answer.
    EXPECT_TRUE(t.bbs.ReadHost("C:\\DOORS\\TANDREL\\FILES01.2GO").empty());
  }
}

TEST(HsLinkLaunch, WithoutLogoffTheTransferStartsAtOnce) {
  TransferFixture t(WithConfig({"NOLOGOFF"}));
  auto prompted = t.Watch("to start transfer?");
  auto beginning = t.Watch("Beginning HS/Link transfer now!");
  sim::ScriptedConsole console(t.bbs.machine());
  ScriptTransfer(console, "");

  EXPECT_EQ(t.bbs.Run(), 0);

  EXPECT_EQ(t.executor.runs.size(), 1u);
  EXPECT_FALSE(*prompted);
  EXPECT_TRUE(*beginning);
  EXPECT_FALSE(t.Logged("JOHN SAMPLE logged off via Tandrel v0.33\xE1"));
}

TEST(HsLinkLaunch, CommandLineAndSwapFile) {
  TransferFixture t;
  sim::ScriptedConsole console(t.bbs.machine());
  ScriptTransfer(console, "\r");

  EXPECT_EQ(t.bbs.Run(), 0);

  ASSERT_EQ(t.executor.runs.size(), 1u);
  const testing::FakeExecutor::Run& run = t.executor.runs[0];
  // Nothing queued: no send list on the command line; duplicate checks on by default.
  EXPECT_EQ(run.command,
            "C:\\BIN\\HSLINK.EXE -P1 -UC:\\DOORS\\TANDREL\\TDLTR01.WRK "
            "-NOC:\\DOORS\\TANDREL\\FILEDIRS.LIS");
  EXPECT_TRUE(run.swapped);
  EXPECT_FALSE(run.useShell);
  EXPECT_EQ(run.swapFileName, "C:\\TEMP\\TDLTR01.SWP");
  EXPECT_TRUE(t.executor.reportMemory);
  EXPECT_TRUE(t.LoggedStart("\xE8  HS/Link completed at 12:00:0"));
}

// The send list is the node's own, made afresh whatever stood under its name
// (a read-only file another program left), named on the command line, and
// gone once the door has closed.
TEST(HsLinkLaunch, TheNodesOwnSendListIsMadeNewAndNamed) {
  mkbbs::BbsOptions options = PlainCaller();
  options.node = 7;
  TransferFixture t(options);
  const std::string list = "C:\\DOORS\\TANDREL\\FILES07.2GO";
  std::string during;
  t.beforeTransfer = [&](run::DoorState& state) {
    t.bbs.WriteHost(list, "C:\\SF\\SFDOORS.DAT\r\n");
    t.bbs.machine().files().SetAttributes(list, pc::dos::kReadOnly);
    state.DownloadQueue.paths = {"C:\\FILES\\ONE\\A.ZIP", "C:\\FILES\\TWO\\B.ZIP"};
    state.DownloadQueue.count = 2;
  };
  t.executor.child = [&] { during = t.bbs.ReadHost(list); };
  sim::ScriptedConsole console(t.bbs.machine());
  ScriptTransfer(console, "\r");

  EXPECT_EQ(t.bbs.Run(), 0);

  ASSERT_EQ(t.executor.runs.size(), 1u);
  EXPECT_NE(t.executor.runs[0].command.find(" @" + list + " "), std::string::npos)
      << t.executor.runs[0].command;
  EXPECT_EQ(during, "C:\\FILES\\ONE\\A.ZIP\r\nC:\\FILES\\TWO\\B.ZIP\r\n");
  EXPECT_FALSE(t.HostExists(list));
  EXPECT_FALSE(t.HostExists("C:\\DOORS\\TANDREL\\FILES.2GO"));
}

TEST(HsLinkLaunch, NoSwapRunsInPlaceAndNoDupeCheckDropsTheList) {
  TransferFixture t(WithConfig({"NOSWAP", "NODUPCHK"}));
  sim::ScriptedConsole console(t.bbs.machine());
  ScriptTransfer(console, "\r");

  EXPECT_EQ(t.bbs.Run(), 0);

  ASSERT_EQ(t.executor.runs.size(), 1u);
  EXPECT_FALSE(t.executor.runs[0].swapped);
  EXPECT_EQ(t.executor.runs[0].command,
            "C:\\BIN\\HSLINK.EXE -P1 -UC:\\DOORS\\TANDREL\\TDLTR01.WRK");
}

// The executor's result as the SysOp sees it on the console and in the log.
TEST(HsLinkLaunch, ExecutorResultsAreReportedAndNothingIsAccounted) {
  const struct {
    int16_t result;
    const char* text;
  } cases[] = {
      {-2, "DOS setblock error before EXEC call!"},
      {-3, "DOS setblock error after EXEC call!"},
      {-4, "Insufficient memory to run HSLink!"},
      {-5, "Unable to allocate EMS or open swap file!"},
      {8, "DOS Error Code = 8"},
      {2, "DOS Error Code = 2"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    TransferFixture t;
    t.executor.result = test.result;
    t.executor.returnCode = 0;
    auto shown = t.Watch(test.text);
    auto error = t.Watch("\aAn error occured during shell to HS/Link!!");
    sim::ScriptedConsole console(t.bbs.machine());
    ScriptTransfer(console, "\r", false);
    uint32_t start = t.bbs.machine().clock().Ticks();

    EXPECT_EQ(t.bbs.Run(), 0);

    EXPECT_TRUE(*shown);
    EXPECT_TRUE(t.Logged(std::string("\xF0  ") + test.text));
    // A program that never ran gives no return code, whatever DOS still holds.
    std::string log = t.bbs.Log();
    EXPECT_EQ(log.find(" with return code = "), std::string::npos) << log;
    EXPECT_NE(log.find("\xE8  HS/Link could not be run at 12:00:"), std::string::npos) << log;
    EXPECT_NE(log.find(", result = " + std::to_string(test.result) + "\r\n"), std::string::npos)
        << log;
    // No statistics: the menu came back without a key at them.
    EXPECT_GE(sim::SecondsIn(t.bbs.machine().clock().Ticks() - start), 5.0);
  }
}

TEST(HsLinkLaunch, ACleanRunReportsNothing) {
  TransferFixture t;
  auto error = t.Watch("An error occured");
  sim::ScriptedConsole console(t.bbs.machine());
  ScriptTransfer(console, "\r");

  EXPECT_EQ(t.bbs.Run(), 0);

  EXPECT_FALSE(*error);
  EXPECT_EQ(t.bbs.Log().find("\xF0"), std::string::npos) << t.bbs.Log();
}

TEST(HsLinkLaunch, AnExitCodeOfOneIsLoggedAndNotAccounted) {
  TransferFixture t;
  t.executor.returnCode = 1;
  auto statistics = t.Watch("File Transfer Statistics");
  sim::ScriptedConsole console(t.bbs.machine());
  ScriptTransfer(console, "\r", false);

  EXPECT_EQ(t.bbs.Run(), 0);

  EXPECT_NE(t.bbs.Log().find(" with return code = 1\r\n"), std::string::npos);
  EXPECT_EQ(t.bbs.Log().find("\xF0"), std::string::npos);
  EXPECT_FALSE(*statistics);
}

TEST(HsLinkLaunch, MissingTransferProgramEndsTheDoor) {
  TransferFixture t;
  std::filesystem::remove(t.bbs.Host("C:\\BIN\\HSLINK.EXE"));
  sim::ScriptedConsole console(t.bbs.machine());
  ScriptTransfer(console, "\r", false);

  EXPECT_EQ(t.bbs.Run(), 1);

  EXPECT_TRUE(t.Logged("\xF0  Can't find HSLINK.EXE on the PATH!  Aborting!!!"));
  EXPECT_TRUE(t.executor.runs.empty());
}

TEST(HsLinkLaunch, DebugLinesAroundTheRun) {
  for (bool ems : {true, false}) {
    SCOPED_TRACE(ems);
    sim::SimOptions debug;
    debug.arguments = {"/DAT=C:\\SF\\", "/DEBUG"};
    TransferFixture t(PlainCaller(), debug);
    t.executor.swap.bytesToSwap = 123456;
    t.executor.swap.emsActive = ems;
    t.executor.kilobytesForChild = 512;
    auto shown = t.Watch("\xF8  HS/Link completed at ");
    sim::ScriptedConsole console(t.bbs.machine());
    ScriptTransfer(console, "\r");

    EXPECT_EQ(t.bbs.Run(), 0);

    std::string log = t.bbs.Log();
    const std::string lines[] = {
        // cut, as every log line is, at 80 characters
        "\xF8  Command = C:\\BIN\\HSLINK.EXE -P1 -UC:\\DOORS\\TANDREL\\TDLTR01.WRK "
        "-NOC:\\DOORS\\TA\r\n",
        std::string("\xF8  123456 bytes are being swapped to ") + (ems ? "EMS..." : "disk..."),
        "\xF8  Approximately 512K of RAM available.",
        "\xF8  Swap File Name = C:\\TEMP\\TDLTR01.SWP",
        "\xE8  HS/Link completed at ",
    };
    size_t at = 0;
    for (const std::string& line : lines) {
      at = log.find("        " + line, at);
      EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
    EXPECT_TRUE(*shown);
  }
}

TEST(HsLinkLaunch, TheStopwatchTimesTheRun) {
  TransferFixture t;
  t.executor.child = [&t] { t.bbs.sim().clock().AdvanceSeconds(125); };
  auto timed = t.Watch("     File Transfer Time....:  2 min. 5 sec. approx.");
  sim::ScriptedConsole console(t.bbs.machine());
  ScriptTransfer(console, "\r");

  EXPECT_EQ(t.bbs.Run(), 0);

  EXPECT_TRUE(*timed);
}

// The transfer program gets the line to itself: everything the door sent
// has reached the caller, and the door's driver no longer takes interrupts;
// afterwards the door's port works as before.
TEST(HsLinkLaunch, ThePortIsReleasedForTheRunAndTakenBack) {
  mkbbs::BbsOptions options = PlainCaller();
  options.caller.connectSpeed = 38400;
  TransferFixture t(options);
  sim::ScriptedCaller caller(t.bbs.machine());
  caller.WhenReceived("Enter Command", "s");
  caller.WhenReceived(kPrompt, "\r");
  bool drained = false;
  uint8_t interruptsDuring = 0xFF;
  bool masked = false;
  t.executor.child = [&] {
    drained = caller.received().find("Beginning HS/Link transfer now!") != std::string::npos;
    pc::IoBus& io = t.bbs.machine().io();
    interruptsDuring = io.In(0x3F9);
    masked = (io.In(0x21) & 0x10) != 0;
    caller.ClearReceived();
    // Longer than the inactivity limit: the caller's silence during the run does not count.
    t.bbs.sim().clock().AdvanceSeconds(200);
    caller.WhenReceived(kStatistics, " ");
    caller.WhenReceived("Enter Command", "q");
  };

  EXPECT_EQ(t.bbs.Run(), 0);

  ASSERT_EQ(t.executor.runs.size(), 1u);
  EXPECT_TRUE(drained);
  EXPECT_EQ(interruptsDuring, 0);
  EXPECT_TRUE(masked);
  EXPECT_NE(caller.received().find("Tandrel File Transfer Statistics"), std::string::npos);
  EXPECT_NE(caller.received().find("Closing door, returning to"), std::string::npos);
}

// How the pause after a run went: the ticks from the program's return
// to the door's next byte, and whether the caller's program's last
// bytes answered the statistics in place of the caller.
struct AfterRun {
  uint32_t ticksToNextByte = 0;
  bool tailReadAsKey = false;
};

// A run on a caller's line whose protocol's last bytes ("x") come the given
// seconds after the program returned; the caller answers the statistics
// only five seconds after they show.
AfterRun RunWithTail(int quietAfterRunMilliseconds, const std::vector<double>& tailSeconds) {
  constexpr double kAnswerSeconds = 5;
  mkbbs::BbsOptions options = PlainCaller();
  options.caller.connectSpeed = 38400;
  options.quietAfterRunMilliseconds = quietAfterRunMilliseconds;
  TransferFixture t(options);
  sim::ScriptedCaller caller(t.bbs.machine());
  pc::VirtualClock& clock = t.bbs.sim().clock();
  caller.WhenReceived("Enter Command", "s");
  caller.WhenReceived(kPrompt, "\r");
  std::optional<uint32_t> returned, nextByte, statistics, menuAgain;
  t.executor.child = [&] {
    caller.ClearReceived();
    for (double at : tailSeconds) caller.SendAfter(at, "x");
    caller.WhenReceived("Enter Command", "q");
    returned = clock.Ticks();
  };
  t.bbs.machine().AddSimulationStep([&] {
    if (!returned) return;
    const std::string& seen = caller.received();
    if (!nextByte && !seen.empty()) nextByte = clock.Ticks();
    if (!statistics && seen.find(kStatistics) != std::string::npos) {
      statistics = clock.Ticks();
      caller.SendAfter(kAnswerSeconds, " ");
    }
    if (statistics && !menuAgain && seen.find("Enter Command") != std::string::npos) {
      menuAgain = clock.Ticks();
    }
  });

  EXPECT_EQ(t.bbs.Run(), 0);

  if (!returned || !nextByte || !statistics || !menuAgain) {
    ADD_FAILURE() << "the run did not come back to the menu";
    return {};
  }
  return {pc::TicksSince(*returned, *nextByte),
          pc::TicksSince(*statistics, *menuAgain) < kAnswerSeconds * pc::kTicksPerSecond};
}

// The pause after the program lasts two seconds (37 ticks; the door's next
// byte reaches the caller on the tick after), and what came on the line
// meanwhile is thrown away. A test's machine file may let it end once the
// line has been quiet a while (300 ms: 6 ticks), never later than the whole
// pause.
TEST(HsLinkLaunch, ThePauseAfterTheRunSwallowsTheProtocolsLastBytes) {
  std::vector<double> endless;  // a byte every 0.2 s, longer than the pause
  for (double at = 0.1; at < 3; at += 0.2) endless.push_back(at);
  const struct {
    const char* name;
    int quietMilliseconds;
    std::vector<double> tail;
    uint32_t ticksToNextByte;
    bool tailReadAsKey;
  } cases[] = {
      {"the whole pause", 0, {}, 38, false},
      {"a tail within it", 0, {1.5}, 38, false},
      {"a quiet line", 300, {}, 7, false},
      {"quiet after the tail", 300, {0.3}, 12, false},  // heard on tick 6
      {"a tail that does not stop", 300, endless, 38, true},
  };
  for (const auto& c : cases) {
    AfterRun run = RunWithTail(c.quietMilliseconds, c.tail);
    EXPECT_EQ(run.ticksToNextByte, c.ticksToNextByte) << c.name;
    EXPECT_EQ(run.tailReadAsKey, c.tailReadAsKey) << c.name;
  }
}

TEST(HsLinkLaunch, ASilentCallerAtThePromptIsLoggedOffForInactivity) {
  mkbbs::BbsOptions options = PlainCaller();
  options.caller.connectSpeed = 38400;
  TransferFixture t(options);
  sim::ScriptedCaller caller(t.bbs.machine());
  caller.WhenReceived("Enter Command", "s");

  EXPECT_EQ(t.bbs.Run(), 1);

  EXPECT_TRUE(t.executor.runs.empty());
  EXPECT_TRUE(t.Logged("\xF0  Keyboard inactivity timout exceeded.  Aborting!!!"));
  EXPECT_TRUE(t.LoggedStart("JOHN SAMPLE logged off via Tandrel"));
}

}  // namespace
}  // namespace transfer
