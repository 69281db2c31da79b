// Archive descriptions and the SysOp's upload test on the door's uploads.

#include "transfer/received_file_checks.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bbs/listing_line.h"
#include "format/day_number.h"
#include "host_files.h"
#include "pc/host/test_archives.h"
#include "scripted_caller.h"
#include "scripted_console.h"
#include "transfer_fixture.h"

namespace transfer {
namespace {

using testing::Announce;
using testing::PlainCaller;
using testing::TransferFixture;
namespace fs = std::filesystem;

constexpr char kUploads[] = "C:\\FILES\\UPLOADS\\";
constexpr char kFailed[] = "C:\\DOORS\\TANDREL\\FAILED\\";
// Expected listing lines are built with this day number (20 December 2026), so comparisons with
// the door's own listing hold while the simulated machine runs on that date.
const int32_t kToday = format::DayNumberOf(20, 12, 2026);
// A one-character string rather than a bare char: adding a char to a string literal would move the
// pointer instead of joining the text.
const std::string kMark(1, bbs::kContinuationMark);

// Expected lines come from the listing formatter itself, so these tests check names, sizes,
// descriptions and order, not the column layout. The line end is added here.
std::string Listed(const std::string& name, int32_t size, const std::string& description) {
  return bbs::FormatListingLine({name, size, description}, kToday) + "\r\n";
}

// The archive must come out byte for byte the same for the same text, because a test below builds
// it a second time to compare with the file that was kept.
std::string ZipWithDiz(const std::string& diz) {
  return archives::Zip({{"GAME.EXE", "MZ game"}, {"FILE_ID.DIZ", diz}});
}

mkbbs::BbsOptions WithConfig(std::vector<std::string> keys) {
  mkbbs::BbsOptions options = PlainCaller();
  options.configKeys = std::move(keys);
  return options;
}

// S, Enter, the description answers in order, a key at the statistics, Q.
void ScriptTransfer(sim::ScriptedConsole& console, const std::vector<std::string>& answers = {}) {
  console.WhenShown("Enter Command", sim::Typed("s"));
  console.WhenShown("to start transfer?", sim::Typed("\r"));
  for (const std::string& answer : answers) {
    // One step for each question a test expects. Uploads that were announced, described by their
    // archive or failed by the upload test raise no question, so most callers here pass no
    // answers.
    console.WhenShown("File description?", sim::Typed(answer + "\r"));
  }
  console.WhenShown("Press any key to continue....", sim::Typed(" "));
  console.WhenShown("Enter Command", sim::Typed("q"));
}

// Four uploads cover the cases: announced with an archive text, unannounced with one, unannounced
// without one, and announced for the SysOp. The archive text follows the caller's own description
// on continuation lines, or stands alone where the caller gave none.
TEST(ArchiveDescriptions, ListedAfterTheCallersOwnAndInPlaceOfAnAnswer) {
  TransferFixture t(WithConfig({"DIZ"}));
  // Colour sequences, trailing blanks and the last line end must disappear, while the blank middle
  // line and the leading spaces stay. The result is "SPACE GAME v1.0", an empty line and "  Shoot
  // the aliens!".
  const std::string diz = "\x1b[1;33mSPACE GAME\x1b[0m v1.0\r\n\r\n  Shoot the aliens!   \r\n";
  t.beforeTransfer = [](run::DoorState& state) {
    Announce(state, "GAME.ZIP", "Space game");
    // The leading backslash keeps the upload out of the public listing and sends its description
    // to HEYSYSOP.LOG. The archive's text must then appear in neither place.
    Announce(state, "PRIVATE.ZIP", "\\for the sysop");
  };
  const std::string game = ZipWithDiz(diz), news = ZipWithDiz("Daily news\r\nfrom the BBS\r\n");
  const std::string privy = ZipWithDiz("Not to be listed");
  t.Receive("GAME.ZIP", game);
  t.Receive("NEWS.ZIP", news);
  t.Receive("NOTES.TXT", "no archive");
  t.Receive("PRIVATE.ZIP", privy);
  auto askedForNews = t.Watch("It appears that you uploaded NEWS.ZIP!");
  sim::ScriptedConsole console(t.bbs.machine());
  // Only the file that is no archive is asked for.
  ScriptTransfer(console, {"plain notes"});

  EXPECT_EQ(t.bbs.Run(), 0);

  // The unannounced archive is still pointed out to the caller, even though its own text replaces
  // the question.
  EXPECT_TRUE(*askedForNews);
  std::string listing = t.bbs.ReadHost(std::string(kUploads) + "SFFILES.BBS");
  // NOTES.TXT is 10 bytes, the length of "no archive". Its typed answer is listed with capitals
  // ("Plain Notes"), while announced descriptions and archive texts keep their case.
  EXPECT_EQ(listing,
            Listed("GAME.ZIP", int32_t(game.size()),
                   "Space game" + kMark + "SPACE GAME v1.0" + kMark + "" + kMark +
                       "  Shoot the aliens!") +
                Listed("NEWS.ZIP", int32_t(news.size()), "Daily news" + kMark + "from the BBS") +
                Listed("NOTES.TXT", 10, "Plain Notes"));
  EXPECT_EQ(listing.find("Not to be listed"), std::string::npos);
  std::string note = t.bbs.ReadHost(t.bbs.tree().systemDirectory + "HEYSYSOP.LOG");
  EXPECT_NE(note.find("\\for the sysop"), std::string::npos) << note;
  EXPECT_EQ(note.find("Not to be listed"), std::string::npos) << note;
  // Reading the description leaves the placed archive unchanged.
  EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "GAME.ZIP"), game);
}

// Both files hold the same archive, yet without DIZ its text is ignored: GAME.ZIP keeps just the
// announced words and NEWS.ZIP has to be asked for.
TEST(ArchiveDescriptions, WithoutTheKeyTheListingIsAsItWas) {
  TransferFixture t;
  t.beforeTransfer = [](run::DoorState& state) { Announce(state, "GAME.ZIP", "Space game"); };
  const std::string game = ZipWithDiz("SPACE GAME\r\n");
  t.Receive("GAME.ZIP", game);
  t.Receive("NEWS.ZIP", game);
  sim::ScriptedConsole console(t.bbs.machine());
  ScriptTransfer(console, {"typed"});

  EXPECT_EQ(t.bbs.Run(), 0);

  EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "SFFILES.BBS"),
            Listed("GAME.ZIP", int32_t(game.size()), "Space game") +
                Listed("NEWS.ZIP", int32_t(game.size()), "Typed"));
}

// A script in C:\BIN that fails every file whose name holds BAD.
void FailingBadFiles(TransferFixture& t) {
  // The script looks at its second argument because the configured command puts --scan first and
  // the file second. The match is case-sensitive, and exit code 4 is the number the log must
  // repeat.
  t.bbs.WriteHost("C:\\BIN\\CHECK.SH", "#!/bin/sh\ncase \"$2\" in *BAD*) exit 4;; esac\nexit 0\n");
  // The script is started as a program of the host, so it needs execute permission.
  fs::permissions(t.bbs.Host("C:\\BIN\\CHECK.SH"), fs::perms::owner_all);
}

// A failed upload must leave no trace in the upload directory, the count or the listing. It is
// kept in the failed directory, and the caller and the log are told.
TEST(UploadTests, AFailedFileIsNeitherPlacedCountedNorListed) {
  TransferFixture t(WithConfig({"TEST=C:\\BIN\\CHECK.SH --scan %f", "DIZ"}));
  FailingBadFiles(t);
  t.beforeTransfer = [&](run::DoorState& state) {
    Announce(state, "BAD.ZIP", "announced bad");
    Announce(state, "GOOD.ZIP", "announced good");
    // A file of that name failed before: it stays as it is.
    t.bbs.WriteHost(std::string(kFailed) + "BAD.ZIP", "the earlier one");
  };
  t.Receive("BAD.ZIP", ZipWithDiz("bad"));
  // Nobody announced this file and the script holds no answer for it, so the run also shows that a
  // failed file is not asked about.
  t.Receive("BADTOO.TXT", "unannounced bad");
  // These four bytes are no real archive, so DIZ finds nothing to add and the announced
  // description is listed alone.
  t.Receive("GOOD.ZIP", "good");
  auto told = t.Watch("Whoops!  BAD.ZIP failed the SysOp's upload test!");
  auto toldToo = t.Watch("Whoops!  BADTOO.TXT failed the SysOp's upload test!");
  auto counted = t.Watch("     Files Uploaded........:  1");
  sim::ScriptedConsole console(t.bbs.machine());
  ScriptTransfer(console);

  EXPECT_EQ(t.bbs.Run(), 0);

  EXPECT_TRUE(*told);
  EXPECT_TRUE(*toldToo);
  EXPECT_TRUE(*counted);
  EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "SFFILES.BBS"),
            Listed("GOOD.ZIP", 4, "announced good"));
  EXPECT_FALSE(t.HostExists(std::string(kUploads) + "BAD.ZIP"));
  EXPECT_FALSE(t.HostExists(std::string(kUploads) + "BADTOO.TXT"));
  EXPECT_EQ(t.bbs.ReadHost(std::string(kFailed) + "BAD.ZIP"), "the earlier one");
  // The name BAD.ZIP is taken by the earlier failure, so the new file is kept under the next free
  // name, BAD1.ZIP, and overwrites nothing.
  EXPECT_EQ(t.bbs.ReadHost(std::string(kFailed) + "BAD1.ZIP"), ZipWithDiz("bad"));
  EXPECT_EQ(t.bbs.ReadHost(std::string(kFailed) + "BADTOO.TXT"), "unannounced bad");
  EXPECT_TRUE(t.Logged("\xE8  Upload test failed for BAD.ZIP: exit code 4"));
  EXPECT_TRUE(t.Logged("\xE8  Upload test failed for BADTOO.TXT: exit code 4"));
  EXPECT_TRUE(t.Logged("\xAE\xAA Uploaded   GOOD.ZIP"));
  // The prefix covers both BAD.ZIP and BADTOO.TXT.
  EXPECT_FALSE(t.LoggedStart("\xAE\xAA Uploaded   BAD"));
}

// Running out of time counts as a failure just like a non-zero exit code: the file goes to the
// failed directory and is not listed.
TEST(UploadTests, OnePastTestTimeIsKilledAndFails) {
  TransferFixture t(WithConfig({"TEST=C:\\BIN\\HANG.SH ; the file goes last", "TESTTIME=1"}));
  // exec puts sleep in the shell's own process, so killing that one process leaves no sleeper
  // behind.
  t.bbs.WriteHost("C:\\BIN\\HANG.SH", "#!/bin/sh\nexec sleep 1000\n");
  fs::permissions(t.bbs.Host("C:\\BIN\\HANG.SH"), fs::perms::owner_all);
  t.beforeTransfer = [](run::DoorState& state) { Announce(state, "SLOW.ZIP", "slow"); };
  t.Receive("SLOW.ZIP", "slow");
  sim::ScriptedConsole console(t.bbs.machine());
  ScriptTransfer(console);

  EXPECT_EQ(t.bbs.Run(), 0);

  EXPECT_TRUE(t.Logged("\xE8  Upload test failed for SLOW.ZIP: killed after 1 seconds"));
  EXPECT_EQ(t.bbs.ReadHost(std::string(kFailed) + "SLOW.ZIP"), "slow");
  EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "SFFILES.BBS"), "");
}

// While the test runs the door still waits as it waits on the line: the
// SysOp's Esc ends the door there, and the program goes with it.
TEST(UploadTests, TheSysOpsKeysActWhileItRuns) {
  mkbbs::BbsOptions options = PlainCaller();
  options.caller.connectSpeed = 38400;
  sim::TempDirectory scratch;
  fs::path pid = scratch.path() / "pid";
  fs::path script = scratch.path() / "hang.sh";
  // $$ is the shell's process number and exec keeps it, so the number written here is also that of
  // the sleeping program.
  std::ofstream(script) << "#!/bin/sh\necho $$ > '" << pid.string() << "'\nexec sleep 1000\n";
  fs::permissions(script, fs::perms::owner_all);
  options.configKeys = {"TEST=" + script.string()};
  TransferFixture t(options);
  sim::ScriptedCaller caller(t.bbs.machine());
  caller.WhenReceived("Enter Command", "s");
  caller.WhenReceived("to start transfer? ", "\r");
  t.beforeTransfer = [](run::DoorState& state) { Announce(state, "HANG.ZIP", "hangs"); };
  t.Receive("HANG.ZIP", "hang");
  bool pressed = false;
  t.bbs.machine().AddSimulationStep([&] {
    // The shell creates the file before echo fills it, so the size is checked too. Esc is pushed
    // once, when the program is known to be running.
    if (!pressed && fs::exists(pid) && fs::file_size(pid) > 0) {
      pressed = true;
      for (pc::bios::KeyStroke key : sim::Typed("\x1b")) t.bbs.machine().keyboard().Push(key);
    }
  });

  EXPECT_EQ(t.bbs.Run(), 1);

  EXPECT_TRUE(t.Logged("\xF0  User Abort.  Aborting!!!")) << t.bbs.Log();
  // The close does not test it again, and never places it untested.
  EXPECT_TRUE(t.Logged("\xE8  Upload test failed for HANG.ZIP: not tested, the door was closing"))
      << t.bbs.Log();
  EXPECT_FALSE(t.HostExists(std::string(kUploads) + "HANG.ZIP"));
  EXPECT_EQ(t.bbs.ReadHost(std::string(kFailed) + "HANG.ZIP"), "hang");
  pid_t program = 0;
  std::ifstream(pid) >> program;
  // A number that could not be read leaves 0, and kill(0, 0) would ask about the test's own
  // process group.
  ASSERT_GT(program, 0);
  // Signal 0 sends nothing and just asks whether the process exists. A killed child that nobody
  // has waited for still counts as existing, so this also needs the door to have reaped it.
  EXPECT_NE(kill(program, 0), 0);
}

}  // namespace
}  // namespace transfer
