// The real door with a caller on a pseudo-terminal, through the queue menus:
// two files queued by name and one by the name search, an upload announced,
// both queues listed and edited, and an area's listing paged with MORE.

#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"
#include "format/number_picture.h"
#include "format/text.h"
#include "sim_machine.h"

namespace {

// Plays one caller through a whole session with the door, as a script of prompts and keys. SetUp
// generates a BBS tree, starts the door on it and connects to the line; the test then moves on
// through Step, which waits for a prompt beyond mark_, puts mark_ behind it and types the answer.
// Steps must therefore stand in the order in which the door shows its screens. Expected names,
// sizes and listing lines are taken from the generated tree, so they follow what the door was
// given.
class QueuesOnALine : public testing::Test {
 protected:
  void SetUp() override {
    mkbbs::BbsOptions options = e2e::SampleBbsOptions();
    options.serialBinding = "pty " + (work_.path() / "com1").string();
    options.caller.connectSpeed = 38400;
    options.caller.ansiGraphics = false;
    options.queueAreas = true;
    // The paging part below needs more than 24 display lines and asserts that it has them.
    options.listingLines = 30;
    tree_ = mkbbs::GenerateBbsDirectory(work_.path() / "bbs", options);
    output_ = work_.path() / "door-output.txt";
    door_.emplace(std::vector<std::string>{TANDREL_BINARY, tree_.DoorArguments()},
                  std::vector<std::string>{"TANDREL_MACHINE=" + tree_.machineFile.string()},
                  output_);
    caller_ = e2e::CallerLine::OpenPty(work_.path() / "com1", 20);
    // A fatal failure in SetUp keeps the test body from running, so the steps can use caller_
    // without checking it.
    ASSERT_TRUE(caller_.has_value()) << e2e::ReadHostFile(output_);
  }

  // Waits for `cue` in what came since the last step, then types `keys`.
  void Step(const std::string& cue, const std::string& keys) {
    // The assertion returns from Step only: on a timeout mark_ stays where it was and no keys are
    // sent.
    ASSERT_TRUE(caller_->WaitFor(cue, mark_)) << "waiting for: " << cue << "\n" << Since();
    // The same search from the same start finds the match just waited for. With mark_ at 100 and a
    // 35-character cue found at 140, the next step searches from 175.
    mark_ = caller_->received().find(cue, mark_) + cue.size();
    caller_->Send(keys);
  }
  // Something the caller's screen showed since the previous step.
  bool Shown(const std::string& text, size_t from) const {
    // Does not wait, so the text must have come before a cue that a Step has already seen. An
    // offset of 0 searches the whole session.
    return caller_->received().find(text, from) != std::string::npos;
  }
  // substr throws when its start lies beyond the end, hence the min.
  std::string Since() const { return caller_->received().substr(std::min(mark_, caller_->size())); }

  // Members are destroyed in reverse order, so the directory outlasts the caller and the door that
  // use it.
  sim::TempDirectory work_;
  mkbbs::BbsTree tree_;
  std::filesystem::path output_;
  std::optional<e2e::ChildProcess> door_;
  std::optional<e2e::CallerLine> caller_;
  size_t mark_ = 0;
};

const std::string kMain = "     Enter Command [ D U S V Q ] >> ";
const std::string kDownload = "     Enter Command [ A E F L S U Q ] >> ";
const std::string kUpload = "     Enter Command [ A D E L S Q ] >> ";

std::string Accepted(int n, const std::string& name, int64_t size) {
  // For n = 1 and NEWUP.ZIP the first part is 13 characters, padded with 7 spaces to 20. The size
  // has to fit in 32 bits for the cast.
  return format::PadRight("(" + std::to_string(n) + ") " + name, 20) +
         format::FormatNumber("#,###,###", static_cast<int32_t>(size)) + " bytes    ";
}

std::string Summary(int count) {
  return count == 1 ? "     1 file is queued for download!"
                    : "     " + std::to_string(count) + " files are queued for download!";
}

TEST_F(QueuesOnALine, FillListAndEditBothQueuesAndPageAListing) {
  const mkbbs::GeneratedArea& first = tree_.areas[0];
  const mkbbs::GeneratedFile& shared = first.files.at(0);  // also in area 2
  const mkbbs::GeneratedFile* other = nullptr;
  // Starts at 1 to pass over the shared file, and takes the first file that is not empty.
  for (size_t i = 1; i < first.files.size() && !other; ++i) {
    if (first.files[i].size > 0) other = &first.files[i];
  }
  ASSERT_NE(other, nullptr);

  Step(kMain, "d");
  Step(kDownload, "a");
  Step("(1) File to download?  <CR>=none: ", shared.name + "\r");
  Step("(2) File to download?  <CR>=none: ", other->name + "\r");
  // The result is printed before the prompt for file 2, which the last step has seen. The wait
  // message ends in a bare carriage return, so the result overwrites it.
  EXPECT_TRUE(Shown("Checking file transfer request.  Please wait, JOHN ...\r" +
                        Accepted(1, shared.name, shared.size),
                    0))
      << caller_->received();
  Step("(3) File to download?  <CR>=none: ", "\r");
  EXPECT_TRUE(Shown(Accepted(2, other->name, other->size), 0)) << caller_->received();

  // The search offers the shared name once in each area.
  Step(kDownload, "f");
  Step("File name to search for (ie. SF3*.*)?  ", shared.name + "\r");
  // Declining the file in area 1 and going on is what brings up the same name in area 2.
  Step("Found: " + shared.name + " in Area #1.  Add this to your download queue? [Y/n]  ", "n");
  Step("Continue to search for " + shared.name + "? [Y/n]  ", "y");
  Step("Found: " + shared.name + " in Area #2.  Add this to your download queue? [Y/n]  ", "y");
  Step("Continue to search for " + shared.name + "? [Y/n]  ", "\x1b");
  size_t searchEnd = mark_;
  // The outcome stands just before the "Continue to search" prompt that ends at searchEnd, so the
  // search starts 200 characters back.
  bool secondOpen = Shown(Accepted(3, shared.name, shared.size), searchEnd - 200);
  bool secondShut = Shown("JOHN, you are not allowed to download from Area #2!", searchEnd - 200);
  EXPECT_TRUE(secondOpen || secondShut) << caller_->received();
  // Both outcomes pass. If area 2 is open the queue holds 3 files and later 2; if it is shut, 2
  // and later 1, which also changes the wording of the summary.
  int queued = secondOpen ? 3 : 2;

  Step(kDownload, "l");
  Step(Summary(queued) + "\r\n     Press any key to continue....", " ");
  EXPECT_TRUE(Shown("  1.     " + format::PadRight(shared.name, 50) + "\r\n  2.     " +
                        format::PadRight(other->name, 50) + "\r\n",
                    searchEnd));
  Step(kDownload, "e");
  Step("     Item number to delete from the DL Queue? [1.." + std::to_string(queued) +
           "] or <Q>uit ",
       "2\r");
  Step("     Remove " + other->name + " from the DL Queue? [y/N] ", "y");

  Step(kDownload, "u");
  Step(kUpload, "a");
  Step("(1) File to upload?  <CR>=none: ", "newup.zip\r");
  Step(
      "Start with '\\' for SysOp Only  1---+---10----+---20----+---30----+---40----|\r\n"
      "            File description?  ",
      "a NEW upload for the bbs\r");
  Step("(2) File to upload?  <CR>=none: ", "\r");
  Step(kUpload, "l");
  Step("     1 file is queued for upload!\r\n     Press any key to continue....", " ");
  // The name was typed in lower case and the description in mixed case; the door lists them in
  // capitals and with capitalised words.
  EXPECT_TRUE(Shown("  1.     NEWUP.ZIP       A New Upload For The BBS \r\n", 0))
      << caller_->received();
  Step(kUpload, "e");
  Step("     Item number to delete from the UL Queue? [1..1] or <Q>uit ", "1\r");
  // Enter takes the default, No, so the upload stays and the main menu still counts 1.
  Step(
      "     NEWUP.ZIP     A New Upload For The BBS\r\n"
      "     Remove the above file from the UL Queue? [y/N] ",
      "\r");
  Step(kUpload, "d");  // back to the download menu: the edited queue is as left
  Step(kDownload, "l");
  Step(Summary(queued - 1), " ");
  Step(kDownload, "q");

  // The main menu counts what both queues hold.
  Step("Files queued for UPLOAD:   1               Files queued for DOWNLOAD: " +
           format::FormatNumber("###", queued - 1),
       "");
  Step(kMain, "v");
  Step("[ Enter Number of Area to View, <N>ext page, <P>revious page, <Q>uit ]  ", "1\r");
  // Area 1's first stored line runs on over two marks: three display lines.
  std::vector<std::string> display;
  for (const std::string& stored : first.listingLines) {
    size_t start = 0;
    // A stored "A\x02B\x02C" becomes three display lines: A, then B and C each behind 33 spaces.
    for (bool firstPart = true;; firstPart = false) {
      size_t mark = stored.find('\x02', start);
      std::string part = stored.substr(start, mark == std::string::npos ? mark : mark - start);
      display.push_back(firstPart ? part : std::string(33, ' ') + part);
      if (mark == std::string::npos) break;
      start = mark + 1;
    }
  }
  // 23 lines fill the first page, display[23] follows the prompt, and at least one more must
  // remain for the last check.
  ASSERT_GT(display.size(), 24u);
  EXPECT_EQ(display[1], std::string(33, ' ') + "Second display line");
  std::string firstPage;
  for (size_t i = 0; i < 23; ++i) firstPage += display[i] + "\r\n";
  // 23 display lines, the prompt, then the rest from where the prompt stood.
  Step("\f" + firstPage + "  MORE: <S>top, <N>onStop, < ENTER > to continue?", "\r");
  // The MORE prompt is 49 characters long: a return, 49 spaces and another return wipe it before
  // the next line is printed.
  Step("\r" + std::string(49, ' ') + "\r" + display[23] + "\r\n", "");
  Step(display.back() + "\r\n\r\n     Press any key to continue....", " ");
  Step("<Q>uit ]  ", "q");
  Step(kMain, "q");
  EXPECT_TRUE(caller_->WaitClosed(30)) << Since();
  EXPECT_EQ(door_->WaitExit(30), 0) << e2e::ReadHostFile(output_);
  std::string log = e2e::ReadHostFile(tree_.HostPath(tree_.bbsDirectory + "CALLERS.TMP"));
  // The door puts this byte before error entries such as a lost carrier, so a clean session has
  // none.
  EXPECT_EQ(log.find('\xF0'), std::string::npos) << log;
}

}  // namespace
