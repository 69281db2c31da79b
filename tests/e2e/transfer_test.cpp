// Whole transfers through the real door: the caller queues files in the
// menus, presses S, and its own ZMODEM programs (lrzsz) meet the transfer
// program the door runs (hslink) over a pseudo-terminal or a loopback socket.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bbs/caller_record.h"
#include "bbs/drop_file.h"
#include "e2e_support.h"
#include "sim_machine.h"

namespace e2e {
namespace {

// Seconds allowed for one wait, not for a whole visit: each prompt, each program run and the
// door's exit get this much anew.
constexpr double kPatience = 20;
// The start of a ZMODEM sender's first frame (ZRQINIT in hex).
const std::string kZmodemRequest =
    "**\x18"
    "B00";

// Says who makes the line. With kPty the caller opens the path named in the door's "pty" binding;
// with kTcpListen the door listens on a loopback port and the caller connects to it.
enum class Link { kPty, kTcpListen };

struct TransferCase {
  const char* name;
  Link link;
  // Extra configuration keys for the door. The first test reads an empty list as "the door swaps
  // itself out", so a case that adds a key unrelated to swapping would also turn the swap checks
  // around.
  std::vector<std::string> configKeys;
  // Cases that give only three values keep this false. When true, SetUp gives the simulated
  // machine no EMS, and the swap is expected to go to disk.
  bool withoutEms = false;
};

// gtest puts this after the test's name, as in
// Lines/Transfer.ACallerWhoHangsUpMidTransfer/NoSwapOverTcp. The names must be unique and hold no
// spaces or dashes.
std::string PrintName(const testing::TestParamInfo<TransferCase>& info) {
  return info.param.name;
}

const std::filesystem::path kTransferProgram = HSLINK_BINARY;

// The caller's end of the door's line, which also runs the caller's ZMODEM
// programs on it.
class TransferCaller {
 public:
  // Uses either the path or the port, according to the link, and ignores the other. An empty
  // result means that the line could not be opened; SetUp turns that into a failure.
  static std::optional<TransferCaller> Open(Link link, const std::filesystem::path& pty, int port) {
    std::optional<CallerLine> line =
        link == Link::kPty ? CallerLine::OpenPty(pty, 20) : CallerLine::ConnectTcp(port, 20);
    if (!line) return std::nullopt;
    return TransferCaller(std::move(*line));
  }

  void Send(const std::string& bytes) { line_.Send(bytes); }
  // QueueAndStart waits for "Enter Command" several times in a row, so it depends on each wait
  // matching only text that came after the previous match.
  bool WaitFor(const std::string& text, double seconds = kPatience) {
    return line_.WaitForNext(text, seconds);
  }
  // Runs a program with the line as its standard input and output.
  std::optional<int> RunOnLine(const std::vector<std::string>& argv,
                               const std::filesystem::path& directory, double seconds) {
    // The list is built before the fork, leaving the child little to do but system calls. The
    // pointers borrow from argv, which outlives the call, and execvp needs the closing null. The
    // const_cast only suits its signature, as it does not change the strings.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      // One descriptor serves both directions, so it becomes standard input and standard output
      // alike.
      dup2(line_.fd(), 0);
      dup2(line_.fd(), 1);
      // lrzsz reports progress and errors on standard error; dropping them keeps them out of the
      // test's own output.
      int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0) dup2(quiet, 2);
      // 126 and 127 follow the shell's habit for a program that could not be run or found. _exit
      // ends the child without running the parent's exit handlers or flushing its copied stdio
      // buffers a second time.
      if (chdir(directory.c_str()) != 0) _exit(126);
      execvp(args[0], args.data());
      _exit(127);
    }
    return ExitCodeWithin(pid, seconds);
  }
  void HangUp() { line_.HangUp(); }
  const std::string& received() const { return line_.received(); }

 private:
  explicit TransferCaller(CallerLine line) : line_(std::move(line)) {}

  CallerLine line_;
};

class Transfer : public testing::TestWithParam<TransferCase> {
 protected:
  void SetUp() override {
    // A skip here leaves SetUp at once, and gtest then does not run the test body, so door_ and
    // caller_ may still be empty when the fixture is taken down.
    for (const char* program : {"sz", "rz"}) {
      if (!HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
    }
    ASSERT_TRUE(std::filesystem::exists(kTransferProgram));
    const TransferCase& c = GetParam();
    port_ = FreeLoopbackPort();
    mkbbs::BbsOptions options = e2e::SampleBbsOptions();
    options.caller.connectSpeed = 38400;
    options.caller.ansiGraphics = false;
    options.configKeys = c.configKeys;
    options.transferProgram = kTransferProgram;
    // No timed event: the credit must not depend on the hour the test runs at.
    options.events = {mkbbs::EventFields{}};
    options.serialBinding = c.link == Link::kPty ? "pty " + (directory_.path() / "line").string()
                                                 : "tcp-listen 127.0.0.1:" + std::to_string(port_);
    tree_ = mkbbs::GenerateBbsDirectory(directory_.path(), options);
    // The generator has to write the machine file first, since this section is appended to what is
    // there. The temporary stream closes at the end of the statement, before the door starts and
    // reads the file.
    if (c.withoutEms) {
      std::ofstream(tree_.machineFile, std::ios::app) << "[ems]\nkilobytes = 0\n";
    }
    // Only areas open to this caller will do: one above the security level, or one marked with
    // exactLevel, is passed over.
    for (const mkbbs::GeneratedArea& area : tree_.areas) {
      if (area.fields.accessLevel > options.caller.securityLevel || area.fields.exactLevel) {
        continue;
      }
      for (const mkbbs::GeneratedFile& file : area.files) {
        // Takes the first two files of 1 to 199,999 bytes, in area and file order.
        if (file.size > 0 && file.size < 200000 && downloads_.size() < 2) {
          downloads_.push_back({file.name, tree_.HostPath(area.directory + file.name)});
        }
      }
    }
    // The counts checked later assume exactly two downloads, as in totalDownloads + 2.
    ASSERT_EQ(downloads_.size(), 2u);
    std::filesystem::create_directories(downloadDirectory());
    std::filesystem::create_directories(uploadSource());
    // The contents set the sizes that the listing must show: 30,000 + 9 letters is 30,009 bytes,
    // and 20,000 + 11 letters is 20,011. Changing either text changes the expected listing and
    // perhaps the kilobyte total.
    WriteFile(uploadSource() / "ANNOUNCE.TXT", std::string(30000, 'a') + "announced");
    WriteFile(uploadSource() / "SURPRISE.TXT", std::string(20000, 's') + "unannounced");
    // Must be read before the door starts, because the tests measure the door's changes to the
    // drop file against this copy.
    dropFileBefore_ = DropFile();
    // The door goes first because it provides the line: the caller can only open the pty path or
    // connect to the port once the door has set it up.
    door_.emplace(std::vector<std::string>{TANDREL_BINARY, tree_.DoorArguments(), "/DEBUG"},
                  std::vector<std::string>{"TANDREL_MACHINE=" + tree_.machineFile.string()},
                  directory_.path() / "door-output.txt");
    caller_ = TransferCaller::Open(c.link, directory_.path() / "line", port_);
    ASSERT_TRUE(caller_.has_value());
  }

  // Queues both downloads and announces one upload, then starts the transfer.
  void QueueAndStart() {
    TransferCaller& caller = *caller_;
    ASSERT_TRUE(caller.WaitFor("Enter Command")) << Diagnostics();
    caller.Send("d");
    ASSERT_TRUE(caller.WaitFor("Enter Command")) << Diagnostics();
    caller.Send("a");
    // The door asks again after each name, and an empty answer closes the dialogue, so two files
    // take three prompts.
    for (const auto& download : downloads_) {
      ASSERT_TRUE(caller.WaitFor("File to download?")) << Diagnostics();
      caller.Send(download.name + "\r");
    }
    ASSERT_TRUE(caller.WaitFor("File to download?")) << Diagnostics();
    caller.Send("\r");
    ASSERT_TRUE(caller.WaitFor("Enter Command")) << Diagnostics();
    caller.Send("u");
    ASSERT_TRUE(caller.WaitFor("Enter Command")) << Diagnostics();
    caller.Send("a");
    ASSERT_TRUE(caller.WaitFor("File to upload?")) << Diagnostics();
    // Only this file is announced. SURPRISE.TXT is sent without being named here, which is what
    // makes the door ask for its description after the transfer.
    caller.Send("ANNOUNCE.TXT\r");
    ASSERT_TRUE(caller.WaitFor("File description?")) << Diagnostics();
    caller.Send("announced upload\r");
    ASSERT_TRUE(caller.WaitFor("File to upload?")) << Diagnostics();
    caller.Send("\r");
    ASSERT_TRUE(caller.WaitFor("Enter Command")) << Diagnostics();
    caller.Send("s");
    ASSERT_TRUE(caller.WaitFor("to start transfer? ")) << Diagnostics();
    caller.Send("\r");
    ASSERT_TRUE(caller.WaitFor("Beginning HS/Link transfer now!")) << Diagnostics();
    // A ZMODEM terminal starts its receiver when the sender's first frame
    // comes, not before: its answers would otherwise reach the door.
    ASSERT_TRUE(caller.WaitFor(kZmodemRequest)) << Diagnostics();
  }

  std::filesystem::path downloadDirectory() const { return directory_.path() / "received"; }
  std::filesystem::path uploadSource() const { return directory_.path() / "to-send"; }
  std::filesystem::path Host(const std::string& dosPath) const { return tree_.HostPath(dosPath); }
  std::string DoorLog() const { return ReadHostFile(Host(tree_.bbsDirectory + "CALLERS.TMP")); }
  // Reads the drop file afresh at each call, so a call before the door starts and one after it
  // exits give the two states to compare. getline splits at the line feed alone, so "12\r\n"
  // arrives as "12\r" and loses its carriage return here. Blank lines are passed on, keeping the
  // later lines in their places.
  bbs::CallerRecord DropFile() const {
    std::string text = ReadHostFile(Host(tree_.dropDirectory + "SFDOORS.DAT"));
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
  // gtest evaluates what is streamed into an assertion only when it fails, so these files are read
  // only then. The check on caller_ covers a failure before the line is open.
  std::string Diagnostics() const {
    return "caller received:\n" + (caller_ ? caller_->received() : std::string()) +
           "\ndoor output:\n" + ReadHostFile(directory_.path() / "door-output.txt") +
           "\ndoor log:\n" + DoorLog();
  }
  static void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }

  struct Download {
    std::string name;
    std::filesystem::path source;
  };

  // Members are destroyed in reverse order: the caller's line goes first, then the door, and the
  // directory last, after those that use files in it.
  sim::TempDirectory directory_;
  int port_ = -1;
  mkbbs::BbsTree tree_;
  std::vector<Download> downloads_;
  bbs::CallerRecord dropFileBefore_;
  std::optional<ChildProcess> door_;
  std::optional<TransferCaller> caller_;
};

TEST_P(Transfer, FilesMoveBothWaysAndAreFiledCountedAndLogged) {
  QueueAndStart();
  TransferCaller& caller = *caller_;
  // The door's files first, then the caller's.
  EXPECT_EQ(caller.RunOnLine({"rz", "-b", "-E"}, downloadDirectory(), kPatience), 0)
      << Diagnostics();
  std::vector<std::string> send = {"sz", "-b"};
  send.push_back((uploadSource() / "ANNOUNCE.TXT").string());
  send.push_back((uploadSource() / "SURPRISE.TXT").string());
  EXPECT_EQ(caller.RunOnLine(send, uploadSource(), kPatience), 0) << Diagnostics();
  // Asked for SURPRISE.TXT alone; ANNOUNCE.TXT got its description before the transfer.
  ASSERT_TRUE(caller.WaitFor("File description?")) << Diagnostics();
  caller.Send("a surprise\r");
  ASSERT_TRUE(caller.WaitFor("Press any key to continue....")) << Diagnostics();
  caller.Send(" ");
  ASSERT_TRUE(caller.WaitFor("Enter Command")) << Diagnostics();
  caller.Send("q");
  EXPECT_EQ(door_->WaitExit(kPatience), 0) << Diagnostics();

  for (const Download& download : downloads_) {
    EXPECT_EQ(ReadHostFile(downloadDirectory() / download.name), ReadHostFile(download.source))
        << download.name;
  }
  std::string uploads = tree_.uploadDirectory;
  EXPECT_EQ(ReadHostFile(Host(uploads + "ANNOUNCE.TXT")),
            ReadHostFile(uploadSource() / "ANNOUNCE.TXT"));
  EXPECT_EQ(ReadHostFile(Host(uploads + "SURPRISE.TXT")),
            ReadHostFile(uploadSource() / "SURPRISE.TXT"));
  std::string listing = ReadHostFile(Host(uploads + "SFFILES.BBS"));
  // The size is right-aligned with thousands separators: three spaces and the six places of 30,009
  // fill nine columns after the twelve-letter name.
  EXPECT_NE(listing.find("ANNOUNCE.TXT   30,009  "), std::string::npos) << listing;
  // The caller typed "announced upload"; the door files descriptions with each word capitalised.
  EXPECT_NE(listing.find("  Announced Upload\r\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("SURPRISE.TXT   20,011  "), std::string::npos) << listing;
  EXPECT_NE(listing.find("  A Surprise\r\n"), std::string::npos) << listing;

  std::string log = DoorLog();
  // The marks at the start are raw single bytes, not UTF-8, and differ between uploads and
  // downloads, so the log is compared byte for byte.
  EXPECT_NE(log.find("\xAE\xAA Uploaded   ANNOUNCE.TXT\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\xAE\xAA Uploaded   SURPRISE.TXT\r\n"), std::string::npos) << log;
  for (const Download& download : downloads_) {
    EXPECT_NE(log.find("\xA9\xAF Downloaded " + download.name + "\r\n"), std::string::npos) << log;
  }
  EXPECT_NE(log.find("HS/Link completed at "), std::string::npos) << log;
  EXPECT_NE(log.find(" with return code = 0\r\n"), std::string::npos) << log;

  bbs::CallerRecord after = DropFile();
  EXPECT_EQ(after.totalUploads, dropFileBefore_.totalUploads + 2);
  EXPECT_EQ(after.totalDownloads, dropFileBefore_.totalDownloads + 2);
  // 30,009 and 20,011 bytes are about 29.3 and 19.5 kilobytes of 1024. Rounding each file up gives
  // 30 + 20 = 50, whereas rounding down their sum of 50,020 bytes would give 48.
  EXPECT_EQ(after.totalUploadKilobytes, dropFileBefore_.totalUploadKilobytes + 50);
  // Only growth is checked, not an exact amount.
  EXPECT_GT(after.timeCreditSeconds, dropFileBefore_.timeCreditSeconds);

  // Where the door's image went while the transfer program ran.
  bool swapped = GetParam().configKeys.empty();
  EXPECT_EQ(log.find(" bytes are being swapped to EMS...") != std::string::npos,
            swapped && !GetParam().withoutEms);
  EXPECT_EQ(log.find(" bytes are being swapped to disk...") != std::string::npos,
            swapped && GetParam().withoutEms);
  // Holds in every case, even where the door swapped to disk: the swap file must be gone once the
  // door has ended.
  EXPECT_FALSE(std::filesystem::exists(Host("C:\\TEMP\\TDLTR01.SWP")));
}

// No receiver is started, so no file can arrive. The door must notice the dead line, end with code
// 1 rather than 0, log the loss, clear away its swap file and count no download.
TEST_P(Transfer, ACallerWhoHangsUpMidTransfer) {
  QueueAndStart();
  TransferCaller& caller = *caller_;
  // The transfer program's first frame has come, and the line goes dead.
  caller.HangUp();
  EXPECT_EQ(door_->WaitExit(kPatience), 1) << Diagnostics();

  std::string log = DoorLog();
  EXPECT_NE(log.find("\xF0  Lost Carrier!  Aborting!!!"), std::string::npos) << log;
  EXPECT_EQ(log.find("Downloaded"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(Host("C:\\TEMP\\TDLTR01.SWP")));
  bbs::CallerRecord after = DropFile();
  EXPECT_EQ(after.totalDownloads, dropFileBefore_.totalDownloads);
}

// The project's caller client as the far end, in a terminal: the caller
// types at its keyboard, and the client answers the transfer as a ZMODEM
// terminal does.
class CallerToolTransfer : public ::testing::TestWithParam<Link> {};

TEST_P(CallerToolTransfer, QueuesTransfersAndFilesAWholeVisit) {
  if (!HaveProgram("tmux") || !HaveProgram("sz") || !HaveProgram("rz")) {
    GTEST_SKIP() << "tmux and lrzsz are needed";
  }
  const std::filesystem::path callerTool = std::filesystem::path(CALLER_BINARY);
  ASSERT_TRUE(std::filesystem::exists(callerTool));
  sim::TempDirectory work;
  int port = FreeLoopbackPort();
  mkbbs::BbsOptions options = e2e::SampleBbsOptions();
  options.caller.connectSpeed = 38400;
  options.caller.ansiGraphics = false;
  std::filesystem::path link = work.path() / "line";
  bool onPty = GetParam() == Link::kPty;
  options.serialBinding =
      onPty ? "pty " + link.string() : "tcp-listen 127.0.0.1:" + std::to_string(port);
  options.transferProgram = kTransferProgram;
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path() / "bbs", options);
  std::string download;
  std::filesystem::path downloadSource;
  for (const mkbbs::GeneratedArea& area : tree.areas) {
    for (const mkbbs::GeneratedFile& file : area.files) {
      // The empty check keeps the first match and ignores the rest. The limit of 50 is a literal,
      // so it must not exceed the sample caller's security level, or the door could refuse the
      // file.
      if (download.empty() && !area.fields.exactLevel && area.fields.accessLevel <= 50 &&
          file.size > 0) {
        download = file.name;
        downloadSource = tree.HostPath(area.directory + file.name);
      }
    }
  }
  ASSERT_FALSE(download.empty());
  std::filesystem::path received = work.path() / "received";
  std::filesystem::create_directories(received);
  std::filesystem::path announced = work.path() / "ANNOUNCE.TXT";
  std::filesystem::path surprise = work.path() / "SURPRISE.TXT";
  std::ofstream(announced, std::ios::binary) << std::string(5000, 'a');
  std::ofstream(surprise, std::ios::binary) << std::string(7000, 's');
  ChildProcess door({TANDREL_BINARY, tree.DoorArguments()},
                    {"TANDREL_MACHINE=" + tree.machineFile.string()}, work.path() / "door.txt");
  std::string target = onPty ? ShellQuoted(link.string()) : "127.0.0.1:" + std::to_string(port);
  // The pane's shell runs this line, hence the quoting of paths. The echo puts the client's exit
  // code on the screen, and the sleep keeps the pane open long enough for it to be read.
  TmuxPane pane(ShellQuoted(callerTool.string()) + " " + target + " --wait 20 --download-dir " +
                ShellQuoted(received.string()) + " --upload " + ShellQuoted(announced.string()) +
                " --upload " + ShellQuoted(surprise.string()) + "; echo CALLER=$?; sleep 60");
  // Sends the keys only if the text has appeared. They are in tmux's notation: Enter and Space are
  // key names, and single quotes keep a phrase with spaces together.
  auto step = [&](const std::string& shown, const std::string& keys) {
    ASSERT_TRUE(pane.WaitFor(shown)) << shown << "\n" << pane.Capture();
    pane.Keys(keys);
  };
  // Back on a menu once the dialogue's last prompt has left the screen.
  auto backOnMenu = [&](const std::string& gone, const std::string& menu) {
    auto deadline = DeadlineIn(TmuxPane::kPatienceSeconds);
    std::string screen;
    do {
      screen = pane.Capture();
      if (screen.find(gone) == std::string::npos && screen.find(menu) != std::string::npos) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    ADD_FAILURE() << menu << "\n" << screen;
  };

  // The letters in brackets tell the menus apart, so a step cannot mistake one menu for another.
  step("Enter Command [ D U S V Q ] >>", "d");
  step("Enter Command [ A E F L S U Q ] >>", "a");
  step("(1) File to download?", download + " Enter");
  step("(2) File to download?", "Enter");
  backOnMenu("File to download?", "Enter Command [ A E F L S U Q ] >>");
  pane.Keys("u");
  step("Enter Command [ A D E L S Q ] >>", "a");
  step("(1) File to upload?", "ANNOUNCE.TXT Enter");
  step("File description?", "'announced upload' Enter");
  step("(2) File to upload?", "Enter");
  backOnMenu("File to upload?", "Enter Command [ A D E L S Q ] >>");
  pane.Keys("s");
  // No sz or rz step follows, as the client answers the transfer itself with the files given by
  // --upload. The next prompt is already the one for the unannounced file.
  step("to start transfer?", "Enter");
  step("File description?", "'a surprise' Enter");
  step("Press any key to continue....", "Space");
  step("Enter Command [ D U S V Q ] >>", "q");
  // The command line itself holds "CALLER=$?", so this text can only come from the echo after the
  // client has ended with 0.
  ASSERT_TRUE(pane.WaitFor("CALLER=0")) << pane.Capture();
  EXPECT_EQ(door.WaitExit(30), 0);

  EXPECT_EQ(ReadHostFile(received / download), ReadHostFile(downloadSource));
  std::string uploads = tree.uploadDirectory;
  EXPECT_EQ(ReadHostFile(tree.HostPath(uploads + "ANNOUNCE.TXT")), std::string(5000, 'a'));
  EXPECT_EQ(ReadHostFile(tree.HostPath(uploads + "SURPRISE.TXT")), std::string(7000, 's'));
  std::string listing = ReadHostFile(tree.HostPath(uploads + "SFFILES.BBS"));
  // Four spaces and five places for 5,000 make the same nine columns that 30,009 fills in the
  // other test.
  EXPECT_NE(listing.find("ANNOUNCE.TXT    5,000  "), std::string::npos) << listing;
  EXPECT_NE(listing.find("SURPRISE.TXT    7,000  "), std::string::npos) << listing;
  std::string log = ReadHostFile(tree.HostPath(tree.bbsDirectory + "CALLERS.TMP"));
  EXPECT_NE(log.find("\xA9\xAF Downloaded " + download + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" with return code = 0\r\n"), std::string::npos) << log;
}

// One case for each place the door's image can go: EMS, nowhere, and a swap file. Each runs both
// Transfer tests.
INSTANTIATE_TEST_SUITE_P(
    Lines, Transfer,
    testing::Values(TransferCase{"SwappedOverTcp", Link::kTcpListen, {}},
                    TransferCase{"NoSwapOverTcp", Link::kTcpListen, {"NOSWAP"}},
                    TransferCase{"SwapFileWithoutEmsOverTcp", Link::kTcpListen, {}, true}),
    PrintName);

INSTANTIATE_TEST_SUITE_P(Lines, CallerToolTransfer, testing::Values(Link::kPty, Link::kTcpListen),
                         [](const testing::TestParamInfo<Link>& info) {
                           return info.param == Link::kPty ? "OnPty" : "OverTcp";
                         });

}  // namespace
}  // namespace e2e
