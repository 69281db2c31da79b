// Archive descriptions on the real door: the caller's ZMODEM programs
// (lrzsz, through the caller tool or straight on the line) upload archives,
// hslink receives them, and the door lists their FILE_ID.DIZ.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "pc/host/test_archives.h"
#include "sim_machine.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Limit for one wait, not for a whole test; each wait starts its own count.
constexpr double kPatience = 30;
// The byte the door stores in SFFILES.BBS before each continued description line. It stays in the
// file; on the caller's screen a new line and kIndent take its place.
const std::string kMark(1, '\x02');
const std::string kIndent(33, ' ');

// The first area this caller may download from whose listing is its
// directory's SFFILES.BBS: uploads go there, so that View File Lists shows them.
const mkbbs::GeneratedArea* UploadArea(const mkbbs::BbsTree& tree, int securityLevel) {
  // Areas are tried in tree order and the first match wins. An area with exactLevel set is passed
  // over even when its level equals the caller's.
  for (const mkbbs::GeneratedArea& area : tree.areas) {
    if (area.fields.listingKind == 0 && !area.fields.exactLevel &&
        area.fields.accessLevel <= securityLevel) {
      // Points into tree.areas, so the result is valid only while the tree lives and that vector
      // is left alone.
      return &area;
    }
  }
  return nullptr;
}

void AddConfigLines(const mkbbs::BbsTree& tree, const std::vector<std::string>& lines) {
  // Appending keeps the settings the generator wrote. The stream closes on return, so the lines
  // are on disk before a door started afterwards reads them.
  std::ofstream config(tree.HostPath(tree.doorDirectory + "TANDREL.CFG"), std::ios::app);
  for (const std::string& line : lines) config << line << "\r\n";
}

// VmHWM of a process, in kilobytes; 0 when unknown.
long PeakKilobytes(pid_t pid) {
  // The process must still be running: once it has ended, the entry or its VmHWM line is gone and
  // the result is 0.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // Skips the six characters of the label; stol then passes over the blanks and stops at the
    // unit, so "VmHWM:   5120 kB" gives 5120.
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return 0;
}

// The command goes through the shell, so paths must come quoted. An exit status other than 0, or
// death by a signal, counts as failure.
bool Succeeds(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

// A ZIP, an LZH and a 7z announced with descriptions, and a ZIP the caller
// did not announce, uploaded from the caller tool in a terminal; View File
// Lists shows them back with the archives' lines behind 33 blanks.
TEST(FilebaseUploads, ArchiveDescriptionsAreListedAndShownBack) {
  for (const char* program : {"tmux", "sz", "rz", "zip", "7z"}) {
    if (!HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
  }
  const fs::path callerTool = std::filesystem::path(CALLER_BINARY);
  ASSERT_TRUE(fs::exists(callerTool));
  sim::TempDirectory work;
  mkbbs::BbsOptions options = e2e::SampleBbsOptions();
  options.caller.connectSpeed = 38400;
  options.caller.ansiGraphics = false;
  fs::path link = work.path() / "line";
  options.serialBinding = "pty " + link.string();
  options.transferProgram = std::filesystem::path(HSLINK_BINARY);
  options.events = {mkbbs::EventFields{}};
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path() / "bbs", options);
  const mkbbs::GeneratedArea* area = UploadArea(tree, options.caller.securityLevel);
  ASSERT_NE(area, nullptr);
  // DEST sends the uploads to the area whose list is viewed later, so both the screen and that
  // area's SFFILES.BBS can be checked.
  AddConfigLines(tree, {"DIZ", "DEST=" + area->directory});

  fs::path source = work.path() / "source";
  fs::create_directories(source);
  archives::WriteFile(source / "GAME.EXE", std::string(20000, 'g'));
  // The colour sequences must vanish from the listing while the two leading blanks of the second
  // line stay: the checks below expect "SPACE GAME v1.0" and "  Shoot the aliens!".
  archives::WriteFile(source / "FILE_ID.DIZ",
                      "\x1b[1;33mSPACE GAME\x1b[0m v1.0\r\n  Shoot the aliens!\r\n");
  // Differs from the file above only in case, so the work directory must be on a case-sensitive
  // file system. It also shows that the door finds the member under a lower-case name.
  archives::WriteFile(source / "file_id.diz", "Tunes for the SysOp\r\nIn 7z form\r\n");
  archives::WriteFile(source / "NEWS.DIZ", "Daily news\r\nfrom the BBS world\r\n");
  fs::path uploads = work.path() / "uploads";
  fs::create_directories(uploads);
  std::string in = "cd " + ShellQuoted(source.string()) + " && ";
  // Zipping from inside the source directory stores bare member names, without a path in front of
  // FILE_ID.DIZ.
  ASSERT_TRUE(Succeeds(in + "zip -q -X " + ShellQuoted((uploads / "GAME.ZIP").string()) +
                       " GAME.EXE FILE_ID.DIZ"));
  ASSERT_TRUE(Succeeds(in + "7z a -bd -y " + ShellQuoted((uploads / "MUSIC.7Z").string()) +
                       " GAME.EXE file_id.diz >/dev/null"));
  fs::path news = work.path() / "news";
  // The news text needs the member name FILE_ID.DIZ, which the source directory already uses for
  // the game, so it is archived from a directory of its own.
  fs::create_directories(news);
  fs::copy_file(source / "NEWS.DIZ", news / "FILE_ID.DIZ");
  ASSERT_TRUE(Succeeds("cd " + ShellQuoted(news.string()) + " && zip -q -X " +
                       ShellQuoted((uploads / "NEWS.ZIP").string()) + " FILE_ID.DIZ"));
  archives::WriteFile(uploads / "TOOLS.LZH",
                      archives::Lzh({{"TOOL.COM", std::string(3000, 't')},
                                     {"FILE_ID.DIZ", "Handy tools\r\nfor every node\r\n"}}));

  ChildProcess door({TANDREL_BINARY, tree.DoorArguments()},
                    {"TANDREL_MACHINE=" + tree.machineFile.string()}, work.path() / "door.txt");
  std::string command = ShellQuoted(callerTool.string()) + " " + ShellQuoted(link.string()) +
                        " --wait 20 --download-dir " + ShellQuoted(work.path().string());
  // All four files are handed to the caller tool, but only the first three are announced in the
  // dialogue below; NEWS.ZIP is the surprise.
  for (const char* name : {"GAME.ZIP", "TOOLS.LZH", "MUSIC.7Z", "NEWS.ZIP"}) {
    command += " --upload " + ShellQuoted((uploads / name).string());
  }
  // The echoed exit status is what the end of the test waits for, and the sleep keeps the pane
  // open so that it can still be captured.
  TmuxPane pane(command + "; echo CALLER=$?; sleep 60");
  // The keys are in tmux's notation: Enter is a key, and quotes hold a text with blanks together.
  // A failed wait leaves only this lambda, without sending the keys; the test itself goes on.
  auto step = [&](const std::string& shown, const std::string& keys) {
    ASSERT_TRUE(pane.WaitFor(shown, kPatience)) << shown << "\n" << pane.Capture();
    pane.Keys(keys);
  };
  // Waits for a text to leave the screen. Running out of time is not reported here; the next step
  // has to notice it.
  auto gone = [&](const std::string& text) {
    auto deadline = DeadlineIn(kPatience);
    while (pane.Capture().find(text) != std::string::npos && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  };
  step("Enter Command [ D U S V Q ] >>", "u");
  step("Enter Command [ A D E L S Q ] >>", "a");
  step("(1) File to upload?", "GAME.ZIP Enter");
  step("File description?", "'space game' Enter");
  step("(2) File to upload?", "TOOLS.LZH Enter");
  step("File description?", "'tools for you' Enter");
  step("(3) File to upload?", "MUSIC.7Z Enter");
  step("File description?", "'music' Enter");
  // An empty name ends the list of announced files.
  step("(4) File to upload?", "Enter");
  // The upload menu's prompt was already shown before the file prompts and may still be on the
  // screen. Without this wait the next step could match that old prompt and type "s" into the file
  // dialogue.
  gone("File to upload?");
  step("Enter Command [ A D E L S Q ] >>", "s");
  step("to start transfer?", "Enter");
  ASSERT_TRUE(pane.WaitFor("Press any key to continue....", kPatience)) << pane.Capture();
  std::string checked = pane.Capture();
  EXPECT_NE(checked.find("It appears that you uploaded NEWS.ZIP!"), std::string::npos) << checked;
  // NEWS.ZIP brings its own description, so the door must not ask for one.
  EXPECT_EQ(checked.find("File description?"), std::string::npos) << checked;
  pane.Keys("Space");

  step("Enter Command [ D U S V Q ] >>", "v");
  ASSERT_TRUE(pane.WaitFor("Enter Number of Area to View", kPatience)) << pane.Capture();
  pane.Keys(std::to_string(area->number) + " Enter");
  auto deadline = DeadlineIn(kPatience);
  std::string shown;
  // Pages through the listing until its closing prompt. Each pass replaces the captured text, so
  // the checks below see one screen, the last one; after a timeout they fail and print it.
  while (Clock::now() < deadline) {
    shown = pane.Capture();
    if (shown.find("MORE:") != std::string::npos) pane.Keys("n");
    if (shown.find("Press any key to continue....") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // A typed description comes back capitalised, "space game" as "Space Game". For NEWS.ZIP the
  // archive's first line serves as the description itself, unchanged, so only its second line is
  // indented. The line end added to each text proves that nothing follows it.
  for (const std::string& line :
       {std::string("  Space Game"), kIndent + "SPACE GAME v1.0", kIndent + "  Shoot the aliens!",
        std::string("  Tools For You"), kIndent + "Handy tools", kIndent + "for every node",
        std::string("  Music"), kIndent + "Tunes for the SysOp", kIndent + "In 7z form",
        std::string("  Daily news"), kIndent + "from the BBS world"}) {
    EXPECT_NE(shown.find(line + "\n"), std::string::npos) << "[" << line << "]\n" << shown;
  }
  pane.Keys("Space");
  step("Enter Number of Area to View", "q");
  step("Enter Command [ D U S V Q ] >>", "q");
  ASSERT_TRUE(pane.WaitFor("CALLER=0", kPatience)) << pane.Capture();
  EXPECT_EQ(door.WaitExit(30), 0);

  // Read after the door has exited, so the listing is complete. An entry is the description, then
  // kMark before each archive line, and one CR LF at the very end.
  std::string listing = ReadHostFile(tree.HostPath(area->directory + "SFFILES.BBS"));
  for (const std::string& stored :
       {"  Space Game" + kMark + "SPACE GAME v1.0" + kMark + "  Shoot the aliens!\r\n",
        "  Tools For You" + kMark + "Handy tools" + kMark + "for every node\r\n",
        "  Music" + kMark + "Tunes for the SysOp" + kMark + "In 7z form\r\n",
        "  Daily news" + kMark + "from the BBS world\r\n"}) {
    EXPECT_NE(listing.find(stored), std::string::npos) << stored << "\n" << listing;
  }
}

// One upload: the file name to send and look for in the listing, and the raw contents of the file.
struct Hostile {
  std::string name;
  std::string bytes;
};

// Builds archives that each go wrong in another way: in size, length, checksum, encryption, member
// path, member type or unpacking time.
std::vector<Hostile> HostileArchives() {
  const std::string diz = "Not to be listed\r\n";
  // One GiB of zeros, packed. Two archives use it: one declares the full size, the other claims
  // 300 bytes, so a check of the declared size alone would not stop the second.
  const std::string bomb = archives::DeflatedZeros(uint64_t{1} << 30);
  archives::Deflate slow;
  // With its 512-byte header the first member fills exactly 6 GiB and needs no padding. A reader
  // has to unpack all of that before it meets FILE_ID.DIZ. The 64-bit type is needed because 6 <<
  // 30 does not fit in 32 bits.
  const uint64_t big = (uint64_t{6} << 30) - 512;
  slow.Stored(archives::TarHeader("BIG.DAT", big));
  slow.Zeros(big);
  // Tar works in blocks of 512 bytes: the 18 bytes of text need 494 zeros to fill theirs, and two
  // zero blocks, 1024 bytes, end the archive.
  slow.Stored(archives::TarHeader("FILE_ID.DIZ", diz.size()) + diz +
              std::string(512 - diz.size() + 1024, '\0'));
  std::string good = archives::Zip({{"FILE_ID.DIZ", diz}});
  // A ZIP local header takes 30 bytes and the name FILE_ID.DIZ 11, so the 45 bytes of DAMAGED.ZIP
  // end at most four bytes into the data, with no central directory. LOCKED.ZIP puts 12 bytes
  // before the text, the length of the header in traditional ZIP encryption, and declares the 18
  // bytes of the plain text.
  return {
      {"HUGEDIZ.ZIP", archives::Zip({{"FILE_ID.DIZ", bomb, true, 1u << 30, 0}})},
      {"BOMB.ZIP", archives::Zip({{"FILE_ID.DIZ", bomb, true, 300, 0}})},
      {"DAMAGED.ZIP", good.substr(0, 45)},
      {"BADCRC.ZIP", archives::Zip({{"FILE_ID.DIZ", diz, false, 0, 0x1234}})},
      {"LOCKED.ZIP", archives::Zip({{"FILE_ID.DIZ", std::string(12, 'k') + diz, false,
                                     static_cast<uint32_t>(diz.size()), 0, true}})},
      {"CLIMB.ZIP", archives::Zip({{"../FILE_ID.DIZ", diz}})},
      {"LINK.ZIP", archives::Zip({{"FILE_ID.DIZ", "/etc/passwd", false, 0, 0, false, true}})},
      {"SLOW.TGZ", archives::Gzip(slow.Finish(), 0, 0)},
  };
}

// The real door on a loopback line whose caller sends files with lrzsz's sz
// straight on the line, unannounced, and answers each description prompt.
class UploadSession {
 public:
  // Prepares the directories but starts nothing, so a test can still write its uploads and add
  // configuration lines before it calls Send.
  explicit UploadSession(std::vector<std::string> configKeys) {
    // The port must be known before the tree is generated, because the serial binding written
    // there names it.
    port_ = FreeLoopbackPort();
    mkbbs::BbsOptions options = e2e::SampleBbsOptions();
    options.caller.connectSpeed = 38400;
    options.caller.ansiGraphics = false;
    options.transferProgram = std::filesystem::path(HSLINK_BINARY);
    options.events = {mkbbs::EventFields{}};
    options.serialBinding = "tcp-listen 127.0.0.1:" + std::to_string(port_);
    options.configKeys = std::move(configKeys);
    tree_ = mkbbs::GenerateBbsDirectory(work_.path() / "bbs", options);
    fs::create_directories(sources());
  }

  fs::path sources() const { return work_.path() / "uploads"; }
  const mkbbs::BbsTree& tree() const { return tree_; }
  fs::path Host(const std::string& dosPath) const { return tree_.HostPath(dosPath); }
  // Usable at any stage: before the line is connected, the caller's part is simply empty.
  std::string Diagnostics() const {
    return "caller received:\n" + (line_ ? line_->received() : std::string()) + "\ndoor output:\n" +
           ReadHostFile(work_.path() / "door.txt");
  }

  // Starts the door and the transfer, and sends the files with sz.
  void Send(const std::vector<std::string>& names) {
    // The door has to run first, since it is the side that listens on the port.
    door_.emplace(std::vector<std::string>{TANDREL_BINARY, tree_.DoorArguments()},
                  std::vector<std::string>{"TANDREL_MACHINE=" + tree_.machineFile.string()},
                  work_.path() / "door.txt");
    line_ = CallerLine::ConnectTcp(port_, kPatience);
    ASSERT_TRUE(line_.has_value());
    ASSERT_TRUE(line_->WaitForNext("Enter Command", kPatience)) << Diagnostics();
    line_->Send("s");
    ASSERT_TRUE(line_->WaitForNext("to start transfer? ", kPatience)) << Diagnostics();
    line_->Send("\r");
    // Nothing to download: the door's program asks for the caller's files at once.
    ASSERT_TRUE(
        line_->WaitForNext("**\x18"
                           "B01",
                           kPatience))
        << Diagnostics();
    // Binary mode keeps sz from translating line ends, so the archives arrive byte for byte.
    std::vector<std::string> send = {"sz", "-b"};
    for (const std::string& name : names) send.push_back((sources() / name).string());
    pid_t sz = fork();
    if (sz == 0) {
      // The pointers refer to the strings in send, which stay alive until execvp replaces the
      // process; the null pointer ends the list.
      std::vector<char*> argv;
      for (std::string& arg : send) argv.push_back(arg.data());
      argv.push_back(nullptr);
      // sz speaks ZMODEM on its standard input and output, so both become the caller's connection.
      // Its messages go to /dev/null.
      dup2(line_->fd(), 0);
      dup2(line_->fd(), 1);
      int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 2);
      execvp("sz", argv.data());
      // Reached only if sz could not be started. _exit skips the buffers and exit handlers copied
      // from the test process, and 127 makes the check in the parent fail.
      _exit(127);
    }
    int status = 0;
    // The parent leaves the line alone until sz has ended, so that the two do not compete for the
    // door's bytes.
    waitpid(sz, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Diagnostics();
  }
  void WaitFor(const std::string& text) {
    ASSERT_TRUE(line_->WaitForNext(text, kPatience)) << text << "\n" << Diagnostics();
  }
  void Answer(const std::string& prompt, const std::string& reply) {
    WaitFor(prompt);
    line_->Send(reply);
  }
  // From the statistics (once shown) back to the menu and out.
  void LeaveFromStatistics() {
    // Any key closes the statistics, so the caller must have waited for their closing prompt
    // first.
    line_->Send(" ");
    Answer("Enter Command", "q");
    EXPECT_EQ(door_->WaitExit(kPatience), 0) << Diagnostics();
  }
  // Valid only after Send, which creates the door.
  pid_t doorPid() const { return door_->pid(); }

 private:
  // Members are destroyed in reverse order, so this directory, declared first, outlives the door
  // and the line that use it.
  sim::TempDirectory work_;
  int port_ = -1;
  mkbbs::BbsTree tree_;
  std::optional<ChildProcess> door_;
  std::optional<CallerLine> line_;
};

// Each hostile archive is uploaded and listed as it would be without DIZ;
// the door's memory stays small and each archive costs it a few seconds at
// most.
TEST(FilebaseUploads, HostileArchivesAreListedWithoutDescriptions) {
  for (const char* program : {"sz", "rz"}) {
    if (!HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
  }
  // Without a DEST line the files end up in the tree's upload directory, where the listing is read
  // below.
  UploadSession session({"DIZ"});
  std::vector<Hostile> hostile = HostileArchives();
  std::vector<std::string> names;
  for (const Hostile& archive : hostile) {
    archives::WriteFile(session.sources() / archive.name, archive.bytes);
    names.push_back(archive.name);
  }
  session.Send(names);
  // The clock starts when sz has finished, so the transfer itself is not counted.
  auto start = Clock::now();
  // The door must ask once for each archive. Had it accepted a description from one of them, a
  // prompt would be missing and a wait would fail.
  for (size_t i = 0; i < hostile.size(); ++i) session.Answer("File description?", "hostile\r");
  session.WaitFor("Press any key to continue....");
  // Checked below against 3 seconds for each of the eight archives plus 5, which is 29.
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Has to be read before the door is told to quit.
  long peak = PeakKilobytes(session.doorPid());
  session.LeaveFromStatistics();

  std::string listing = ReadHostFile(session.Host(session.tree().uploadDirectory + "SFFILES.BBS"));
  for (const Hostile& archive : hostile) {
    EXPECT_NE(listing.find(archive.name), std::string::npos) << archive.name << "\n" << listing;
  }
  EXPECT_EQ(listing.find(kMark), std::string::npos) << listing;
  EXPECT_EQ(listing.find("Not to be listed"), std::string::npos) << listing;
  // A peak of 0 means it could not be read, which would slip past the upper limit below.
  EXPECT_GT(peak, 0);
  // The limit is 204800 KB, well under the 1048576 KB that unpacking the zeros into memory would
  // take.
  EXPECT_LT(peak, 200 * 1024) << "kilobytes";
  // Three seconds at most for each archive, and the caller's typing.
  EXPECT_LT(seconds, 3.0 * static_cast<double>(hostile.size()) + 5) << seconds;
  std::cout << "hostile archives: " << seconds << " s from the last upload to the statistics, "
            << peak << " KB peak of the door\n";
}

// The SysOp's test on real uploads: the caller chose a name that would run
// commands in a shell; the test program gets it as one argument and nothing
// runs. A file the program fails goes to the door's FAILED folder unlisted.
TEST(FilebaseUploads, TheUploadTestSeesTheCallersNameAsOneArgument) {
  for (const char* program : {"sz", "rz"}) {
    if (!HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
  }
  UploadSession session({"TESTTIME=20"});
  fs::path seen = session.sources().parent_path() / "seen";
  fs::path check = session.sources().parent_path() / "check.sh";
  // The script logs each argument in brackets on a line of its own, which makes the boundaries
  // between arguments visible. The file is its second argument, after --file; a name containing
  // FAIL gives exit code 9.
  std::ofstream(check) << "#!/bin/sh\nprintf '[%s]\\n' \"$@\" >> '" << seen.string()
                       << "'\ncase \"$2\" in *FAIL*) exit 9;; esac\n";
  fs::permissions(check, fs::perms::owner_all);
  // Added only now because the script's path lies in the session's own work directory.
  AddConfigLines(session.tree(), {"TEST=" + check.string() + " --file %f"});
  // Quotes, blanks, a semicolon and a command substitution: a shell that interpreted the name
  // would create PWNED in its current directory, which the checks below look for.
  const std::string hostile = "it's a \"game\"; $(touch PWNED) ..zip";
  archives::WriteFile(session.sources() / hostile, "hostile name");
  archives::WriteFile(session.sources() / "FAIL.ZIP", "fails");
  session.Send({hostile, "FAIL.ZIP"});
  // One answer for two files: FAIL.ZIP fails the test and is never described.
  session.Answer("File description?", "odd name\r");
  session.WaitFor("Press any key to continue....");
  session.LeaveFromStatistics();

  std::string arguments = ReadHostFile(seen);
  // This is the door's work directory, where the file still lies when the test program sees it,
  // not a file.
  fs::path workFile = session.Host(session.tree().doorDirectory + "TDLTR01.WRK\\");
  EXPECT_NE(arguments.find("[--file]\n[" + (workFile / hostile).string() + "]\n"),
            std::string::npos)
      << arguments;
  EXPECT_NE(arguments.find("FAIL.ZIP]\n"), std::string::npos) << arguments;
  EXPECT_FALSE(fs::exists(workFile / "PWNED"));
  EXPECT_FALSE(fs::exists(session.Host(session.tree().doorDirectory + "PWNED")));
  EXPECT_FALSE(fs::exists(session.Host(session.tree().uploadDirectory + "FAIL.ZIP")));
  // The failed file is moved with its contents intact, not deleted.
  EXPECT_EQ(ReadHostFile(session.Host(session.tree().doorDirectory + "FAILED\\FAIL.ZIP")), "fails");
  std::string listing = ReadHostFile(session.Host(session.tree().uploadDirectory + "SFFILES.BBS"));
  EXPECT_NE(listing.find("  Odd Name\r\n"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("FAIL.ZIP"), std::string::npos) << listing;
  std::string log = ReadHostFile(session.Host(session.tree().bbsDirectory + "CALLERS.TMP"));
  // The 9 is the script's own exit code, passed on to the SysOp's log.
  EXPECT_NE(log.find("\xE8  Upload test failed for FAIL.ZIP: exit code 9\r\n"), std::string::npos)
      << log;
}

}  // namespace
}  // namespace e2e
