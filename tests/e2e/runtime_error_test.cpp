// Drives the real program into runtime errors: a /CmdLine file that opens but
// whose first read is refused (this test holds a lock on all of it), and a
// fatal signal sent to the running door.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "sim_machine.h"

namespace {

using e2e::ReadHostFile;
using e2e::ShellQuoted;

// Makes the door fail, once by refusing it a read and once by a signal, and checks what it leaves
// behind: exit code, report file, notice on the local screen and terminal modes. The refused read
// comes from a lock that the test process itself holds, so the lock object has to live until the
// door has ended. Both ways of failing share the same three checking functions, which take the
// error number or text they expect.
class LockedFile {
 public:
  // A write lock needs a descriptor open for writing, hence O_RDWR.
  explicit LockedFile(const std::filesystem::path& path)
      : descriptor_(open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    // Zeroed start and length fields mean from the first byte to the end of the file, whatever its
    // size.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_SETLK fails at once and does not wait when another process holds a lock. The lock belongs
    // to this process and is not inherited by children, which is why it stands in the door's way.
    locked_ = descriptor_ >= 0 && fcntl(descriptor_, F_SETLK, &lock) == 0;
  }
  ~LockedFile() {
    // Closing releases the lock. So would closing any other descriptor this process has on the
    // same file, so a test must not open ARGS.TXT while it needs the lock.
    if (descriptor_ >= 0) close(descriptor_);
  }
  bool locked() const { return locked_; }

 private:
  int descriptor_;
  bool locked_ = false;
};

// Gives one part more than there are separators: "a\r\nb\r\n" gives "a", "b" and "". The separator
// must not be empty, or start would never advance.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string::npos;) {
    parts.push_back(text.substr(start, end - start));
    start = end + separator.size();
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The ten lines of one report, the whole of the file.
void ExpectOneReport(const std::string& report, int number, const std::string& errorText) {
  std::vector<std::string> lines = Split(report, "\r\n");
  // Ten lines that each end in CR LF, and the empty part after the last. A second report in the
  // file would raise the count.
  ASSERT_EQ(lines.size(), 11u) << report;
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "TANDREL.EXE v0.33\xE1 - Error encountered on");
  EXPECT_TRUE(std::regex_match(
      lines[2], std::regex("(Sun|Mon|Tues|Wednes|Thurs|Fri|Satur)day [A-Z][a-z]+ [1-9][0-9]?, "
                           "[0-9]{4} at (1[0-2]|[1-9]):[0-5][0-9]:[0-5][0-9] [ap]\\.m\\.")))
      << lines[2];
  EXPECT_EQ(lines[3], "Please report the following:");
  EXPECT_EQ(lines[4], std::string(56, '='));
  EXPECT_EQ(lines[5], "");
  std::string numberText = std::to_string(number);
  // The number is right-aligned in three places: 5 gets two spaces, 251 none. It must not have
  // more than three digits, as the subtraction is unsigned.
  EXPECT_TRUE(std::regex_match(
      lines[6], std::regex("           Runtime error " + std::string(3 - numberText.size(), ' ') +
                           numberText + " at location [0-9A-F]{4}:[0-9A-F]{4}")))
      << lines[6];
  EXPECT_EQ(lines[7], "           " + errorText);
  EXPECT_EQ(lines[8], "");
  EXPECT_EQ(lines[9], std::string(56, '-'));
  EXPECT_EQ(lines[10], "");
}

// The framed notice as the host terminal shows it: the first row of 60
// shading characters and the three rows below it, the address left open.
void ExpectNoticeInPane(const std::string& pane, const std::string& line2,
                        const std::string& line3) {
  // One shading character is three bytes in UTF-8, so a row of 60 is 180 bytes long, and the sizes
  // below count bytes.
  std::string shade = "\xE2\x96\x92";
  auto shades = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += shade;
    return text;
  };
  std::vector<std::string> rows = Split(pane, "\n");
  // A row of blanks only finds npos, and npos + 1 is 0, so the whole row is erased.
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  size_t top = 0;
  while (top < rows.size() && rows[top] != shades(60)) ++top;
  // The search may have run to the end; this also makes sure that the three rows below exist.
  ASSERT_LT(top + 3, rows.size()) << pane;
  std::string frame = "     " + shades(5);
  EXPECT_EQ(rows[top + 1].rfind(shades(5) + line2, 0), 0u) << pane;
  // The last frame in the row must also be its end. What lies between it and line2 is the address,
  // which is not compared.
  EXPECT_EQ(rows[top + 1].size() - rows[top + 1].rfind(frame), frame.size()) << pane;
  // 5 + 50 + 5 columns make the 60 of the frame. The 35 characters of the access-denied text get
  // 15 spaces, and line3 may not exceed 50.
  EXPECT_EQ(rows[top + 2], shades(5) + line3 + std::string(50 - line3.size(), ' ') + shades(5))
      << pane;
  EXPECT_EQ(rows[top + 3], shades(60)) << pane;
}

void ExpectTerminalPutBack(const std::filesystem::path& sttyOutput) {
  // The shell prints EXIT= before it runs stty, so the file may not be there yet: up to 100 tries
  // of 50 ms, about 5 seconds.
  for (int tries = 0; tries < 100 && !std::filesystem::exists(sttyOutput); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::string modes = ReadHostFile(sttyOutput);
  // stty writes a mode that is off as "-icanon", so the space in front matters. In " echo " the
  // second space also rules out echoe and echok.
  EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
  EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
}

// A drive whose /CmdLine file cannot be read while the lock is held.
class UnreadableCmdLine : public ::testing::Test {
 protected:
  void SetUp() override {
    drive_.Write("ARGS.TXT", "/DEBUG\r\n");
    // Comes after the write, because the file must exist to be opened.
    lock_ = std::make_unique<LockedFile>(drive_.path() / "ARGS.TXT");
    ASSERT_TRUE(lock_->locked());
  }

  // Writes the machine file as well as returning the shell command, so the command suits the mode
  // of the latest call. The cd puts the relative names in the test's drive.
  std::string Door(const std::string& consoleMode) {
    drive_.Write("test.machine", "[drives]\nC = " + drive_.path().string() +
                                     "\n[dos]\nprogram = C:\\DOOR\\TANDREL.EXE\n"
                                     "[console]\nmode = " +
                                     consoleMode + "\n");
    return "cd " + ShellQuoted(drive_.path().string()) + " && TANDREL_MACHINE=test.machine " +
           ShellQuoted(TANDREL_BINARY) + " /CmdLine=ARGS.TXT /L";
  }

  sim::TempDirectory drive_;
  // Declared after drive_, so the lock is released before the directory goes.
  std::unique_ptr<LockedFile> lock_;
};

TEST_F(UnreadableCmdLine, EndsWithTheReportAndTheErrorNumber) {
  int status = std::system((Door("headless") + " </dev/null >stdout.txt 2>stderr.txt").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  // 5 is the DOS code for access denied; it serves as exit code and as runtime error number.
  EXPECT_EQ(WEXITSTATUS(status), 5);
  std::string report = drive_.Read("MIRALOFT.ERR");
  ExpectOneReport(report, 5, "DOS ERROR: File access denied");
  // The failing read has its place in the program image.
  EXPECT_EQ(report.find("at location 0000:0000"), std::string::npos);
}

TEST_F(UnreadableCmdLine, TheNoticeIsOnTheLocalScreen) {
  // Rows below the drawn screen for the shell's lines, so nothing scrolls away.
  constexpr int kPaneRows = 30;
  if (!e2e::HaveProgram("tmux")) GTEST_SKIP() << "tmux is not installed";
  std::filesystem::path after = drive_.path() / "after.txt";
  // stty runs in the same pane after the door, so it reports the modes the door left. The sleep
  // keeps the pane open for capturing.
  e2e::TmuxPane pane(
      Door("terminal") + "; echo EXIT=$?; stty -a > " + ShellQuoted(after.string()) + "; sleep 60",
      kPaneRows);
  ASSERT_TRUE(pane.WaitFor("EXIT=")) << pane.Capture();
  std::string shown = pane.Capture();
  EXPECT_NE(shown.find("EXIT=5"), std::string::npos) << shown;
  ExpectNoticeInPane(shown, "      Runtime error   5 at location ",
                     "      DOS ERROR: File access denied");
  ExpectTerminalPutBack(after);
}

TEST(FatalSignalEndToEndTest, ASignalLeavesTheReportAndPutsTheTerminalBack) {
  if (!e2e::HaveProgram("tmux")) GTEST_SKIP() << "tmux is not installed";
  sim::TempDirectory work;
  mkbbs::BbsOptions options = e2e::SampleBbsOptions();
  options.consoleMode = "terminal";
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path(), options);
  std::filesystem::path pidFile = work.path() / "door.pid";
  std::filesystem::path after = work.path() / "after.txt";
  // The inner shell becomes the door, so the pid it writes is the door's.
  std::string door = "echo $$ > " + ShellQuoted(pidFile.string()) + "; exec " +
                     ShellQuoted(TANDREL_BINARY) + " " + ShellQuoted(tree.DoorArguments()) + " /L";
  // The inner command is quoted as a whole, so $$ is left for the inner sh to expand.
  e2e::TmuxPane pane("cd " + ShellQuoted(tree.driveRoot.string()) + " && TANDREL_MACHINE=" +
                     ShellQuoted(tree.machineFile.string()) + " sh -c " + ShellQuoted(door) +
                     "; echo EXIT=$?; stty -a > " + ShellQuoted(after.string()) + "; sleep 60");
  // With the menu up, the pid file has been written and there is a screen for the notice to
  // replace.
  ASSERT_TRUE(pane.WaitFor("Enter Command")) << pane.Capture();
  pid_t pid = static_cast<pid_t>(std::atol(ReadHostFile(pidFile).c_str()));
  // An empty file would give 0, and kill with 0 signals the test's own process group.
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGSEGV), 0);

  ASSERT_TRUE(pane.WaitFor("EXIT=")) << pane.Capture();
  std::string shown = pane.Capture();
  EXPECT_NE(shown.find("EXIT=251"), std::string::npos) << shown;
  ExpectOneReport(ReadHostFile(tree.driveRoot / "MIRALOFT.ERR"), 251, "UNKNOWN ERROR: 251");
  ExpectNoticeInPane(shown, "      Runtime error 251 at location ", "      UNKNOWN ERROR: 251");
  // The cleared screen holds the notice only: the menu is gone.
  EXPECT_EQ(shown.find("Enter Command"), std::string::npos) << shown;
  ExpectTerminalPutBack(after);
}

}  // namespace
