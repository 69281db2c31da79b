/*
 * Plays whole door sessions in which a fake executor stands for the transfer program, and checks
 * what each leaves behind in directories, listing, log, drop file and on the caller's screen. A
 * test fills the queues in beforeTransfer, hands over files with Receive, and scripts keys by the
 * text they answer. All of this has to be set up before Run, which plays the session to its end;
 * the results are read afterwards. The sessions are a failed transfer, an abort at the prompt, a
 * lost carrier and a transfer in colour.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bbs/drop_file.h"
#include "format/text.h"
#include "run/version.h"
#include "scripted_caller.h"
#include "scripted_console.h"
#include "term/palette.h"
#include "transfer_fixture.h"

namespace transfer {
namespace {

using testing::Announce;
using testing::PlainCaller;
using testing::TransferFixture;

constexpr char kUploads[] = "C:\\FILES\\UPLOADS\\";

// Moves on by one character after a hit, so overlapping finds count as well: "aaa" holds "aa"
// twice.
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Parses the drop file's text into a record, so that two states of the file can be compared
// counter by counter. getline splits at the line feed, so the carriage return left at the end of a
// line is taken off first.
bbs::CallerRecord DropFileOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  bbs::CallerRecord record;
  bbs::ParseSpitfireLines(lines, record);
  return record;
}

// The transfer program failed but left files: they are filed and logged,
// and nothing is accounted.
TEST(TransferSequence, FilesLeftByAFailedRunAreFiledButNotAccounted) {
  TransferFixture t;
  t.executor.returnCode = 3;
  t.beforeTransfer = [](run::DoorState& state) {
    Announce(state, "A.ZIP", "first");
    Announce(state, "B.ZIP", "second");
    // A download is queued so that the missing download line in the log says something: with an
    // empty queue there would be nothing to account for anyway.
    state.DownloadQueue.paths = {"C:\\FILES\\ONE\\X.ZIP"};
    state.DownloadQueue.count = 1;
  };
  t.Receive("A.ZIP", "aaa");
  t.Receive("B.ZIP", "bbb");
  // Set before the run, since the text could be gone from the screen by the time the session ends.
  auto statistics = t.Watch("File Transfer Statistics");
  sim::ScriptedConsole console(t.bbs.machine());
  // No key is scripted for the statistics page, because a failed run must not show it.
  console.WhenShown("Enter Command", sim::Typed("s"));
  console.WhenShown("to start transfer?", sim::Typed("\r"));
  console.WhenShown("Enter Command", sim::Typed("q"));

  EXPECT_EQ(t.bbs.Run(), 0);

  EXPECT_FALSE(*statistics);
  EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "A.ZIP"), "aaa");
  EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "B.ZIP"), "bbb");
  EXPECT_TRUE(t.Logged("\xAE\xAA Uploaded   A.ZIP"));
  EXPECT_TRUE(t.Logged("\xAE\xAA Uploaded   B.ZIP"));
  EXPECT_FALSE(t.LoggedStart("\xA9\xAF"));
  EXPECT_NE(t.bbs.Log().find(" with return code = 3\r\n"), std::string::npos);
}

// Escape at the prompt runs nothing, yet what an earlier run left in the work
// directory is still filed, and the queues are emptied.
TEST(TransferSequence, AnAbortAtThePromptStillCollectsAndEmptiesTheQueues) {
  TransferFixture t;
  // Writes the file before the sequence starts, so it is in the work directory without the
  // executor having run.
  t.beforeTransfer = [&](run::DoorState& state) {
    Announce(state, "LEFT.ZIP", "left over");
    t.bbs.WriteHost(t.WorkDirectory() + "LEFT.ZIP", "left");
  };
  sim::ScriptedConsole console(t.bbs.machine());
  console.WhenShown("Enter Command", sim::Typed("s"));
  console.WhenShown("to start transfer?", sim::Typed("\x1b"));
  console.WhenShown("Files queued for UPLOAD:   0", sim::Typed("q"));

  EXPECT_EQ(t.bbs.Run(), 0);

  EXPECT_TRUE(t.executor.runs.empty());
  EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "LEFT.ZIP"), "left");
}

// The caller hangs up while the transfer program runs: what was received is
// filed once, and the door ends for the lost carrier at its next read.
// The caller goes while the door asks for a description: what came is still
// filed, the unannounced upload with "No description given", and a clean
// run is counted in the drop file the close writes back.
TEST(TransferSequence, ACallerWhoHangsUpAtTheDescriptionPrompt) {
  // The same session with a clean and a failed transfer: the files are handled alike, but only
  // return code 0 logs the download and moves the totals.
  for (uint16_t returnCode : {0, 1}) {
    SCOPED_TRACE(returnCode);
    mkbbs::BbsOptions options = PlainCaller();
    // The connect speed goes with a caller on the line, who can hang up; the sessions at the local
    // console leave it unset.
    options.caller.connectSpeed = 38400;
    TransferFixture t(options);
    sim::ScriptedCaller caller(t.bbs.machine());
    caller.WhenReceived("Enter Command", "s");
    caller.WhenReceived("to start transfer? ", "\r");
    // PART.ZIP is announced and needs no answer, so the first prompt is for ZNEW.TXT. The caller
    // leaves there, with ZOTHER.TXT still to come.
    caller.WhenScreenShows("File description?", [&] { caller.HangUp(); });
    t.beforeTransfer = [](run::DoorState& state) {
      Announce(state, "PART.ZIP", "half of it");
      state.DownloadQueue.paths = {"C:\\FILES\\ONE\\A.ZIP"};
      state.DownloadQueue.count = 1;
      state.DownloadQueue.queuedBytes = 4000;
    };
    // The three files have 2,000, 3,000 and 16 bytes, 5,016 together, which the totals below
    // expect as 5 kilobytes.
    t.Receive("PART.ZIP", std::string(2000, 'p'));
    t.Receive("ZNEW.TXT", std::string(3000, 'z'));
    t.Receive("ZOTHER.TXT", "after the prompt");
    t.executor.returnCode = returnCode;
    // Read before the run because the close rewrites the file; the checks then compare growth, not
    // fixed totals.
    std::string before = t.bbs.ReadHost(t.bbs.tree().dropDirectory + "SFDOORS.DAT");

    // A lost carrier ends the door with 1, where sessions closed with q give 0.
    EXPECT_EQ(t.bbs.Run(), 1);

    EXPECT_TRUE(t.Logged("\xF0  Lost Carrier!  Aborting!!!"));
    EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "PART.ZIP"), std::string(2000, 'p'));
    EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "ZNEW.TXT"), std::string(3000, 'z'));
    EXPECT_EQ(t.bbs.ReadHost(std::string(kUploads) + "ZOTHER.TXT"), "after the prompt");
    std::string listing = t.bbs.ReadHost(std::string(kUploads) + "SFFILES.BBS");
    EXPECT_EQ(Occurrences(listing, "PART.ZIP"), 1u) << listing;
    // One line for ZNEW.TXT, whose prompt was open when the caller left, and one for ZOTHER.TXT;
    // PART.ZIP keeps the description it was announced with.
    EXPECT_EQ(Occurrences(listing, "  No description given\r\n"), 2u) << listing;
    for (const char* name : {"PART.ZIP", "ZNEW.TXT", "ZOTHER.TXT"}) {
      EXPECT_EQ(Occurrences(t.bbs.Log(), std::string("Uploaded   ") + name), 1u) << name;
    }
    EXPECT_EQ(Occurrences(t.bbs.Log(), "Downloaded A.ZIP"), returnCode == 0 ? 1u : 0u);
    bbs::CallerRecord was = DropFileOf(before);
    bbs::CallerRecord now = DropFileOf(t.bbs.ReadHost(t.bbs.tree().dropDirectory + "SFDOORS.DAT"));
    // As a factor, it lets one set of checks serve both runs: with 0 the totals have to stand
    // still.
    int counted = returnCode == 0 ? 1 : 0;
    EXPECT_EQ(now.totalUploads, was.totalUploads + 3 * counted);
    EXPECT_EQ(now.totalUploadKilobytes, was.totalUploadKilobytes + 5 * counted);
    EXPECT_EQ(now.totalDownloads, was.totalDownloads + counted);
  }
}

// The colour forms of the transfer's texts, as an ANSI caller receives them.
TEST(TransferSequence, ColourFormsReachTheCaller) {
  mkbbs::BbsOptions options;
  options.caller.ansiGraphics = true;
  options.caller.connectSpeed = 38400;
  TransferFixture t(options);
  sim::ScriptedCaller caller(t.bbs.machine());
  caller.WhenReceived("Enter Command", "s");
  caller.WhenReceived("to start transfer? ", "\r");
  caller.WhenReceived("File description?  ", "new\r");
  caller.WhenReceived("Press any key to continue....", " ");
  t.Receive("NEW.TXT", "new");
  // Wraps the child that Receive installed, and calls it first so that NEW.TXT still arrives. The
  // q is armed only now, so it belongs to the menu after the transfer and not to the one that took
  // the s.
  t.executor.child = [&, previous = t.executor.child] {
    previous();
    caller.WhenReceived("Enter Command", "q");
  };

  EXPECT_EQ(t.bbs.Run(), 0);

  const std::string& white = term::BrightWhite();
  const std::string& yellow = term::Yellow();
  // The widths given to CenterText grow with the colour codes inside the text: the title has its
  // codes outside and uses 79, while the others carry theirs inside and use 91, 93 or 141.
  const std::string expected[] = {
      term::BrightWhiteOnBlue() + format::CenterText(run::TitleLine(), 79) + term::ResetColor(),
      white + "<" + yellow + "G" + white + ">oodbye after transfer, <" + yellow + "A" + white +
          ">bort, or <" + yellow + "ENTER" + white + "> to start transfer? ",
      format::CenterText(term::BlinkingLightRed() + "Beginning HS/Link transfer now!", 93) +
          term::ResetColor(),
      format::CenterText(term::LightRed() + "\x12" + term::LightGreen() + "\x1D" +
                             term::BlinkingYellow() + " Checking Uploads, One Moment Please " +
                             term::LightGreen() + "\x1D" + term::LightRed() + "\x12",
                         141),
      white + "It appears that you uploaded " + yellow + "NEW.TXT!",
      term::Green() + "Start with '" + white + "\\" + term::Green() + "' for SysOp Only  " +
          term::Brown() + "1---+---10----+---20----+---30----+---40----|",
      term::Magenta() + "            File description?  " + white,
      format::CenterText(term::LightGreen() + "Tandrel File Transfer Statistics", 91),
      white + "     Files Uploaded........:  " + yellow + "1",
      white + "     File Transfer Time....:  " + yellow + "0" + white + " min. " + yellow + "0" +
          white + " sec. approx.",
      term::BlinkingYellow() + "     Press any key to continue....\r",
  };
  // Each text may stand anywhere in what was received; their order is not checked.
  for (const std::string& text : expected) {
    EXPECT_NE(caller.received().find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace transfer
