// COM1 = door32: the real door started as a BBS starts it, with DOOR32.SYS
// beside DOOR.SYS naming the caller's line, a descriptor it inherits: a
// telnet socket, a terminal, or none for a local run.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "mkbbs/bbs_generator.h"
#include "sim_machine.h"

namespace e2e {
namespace {

// Starts the real door with a chosen descriptor open across exec and checks the session it runs,
// its exit code and the files it leaves. Each test generates a board, writes or omits DOOR32.SYS,
// then starts the door; the line tests put a caller tool on the other end of a socket or terminal.
// The drop files and any copy kept for comparison must be in place before the door starts. The
// parent then closes its own copy of the descriptor, so that the line ends when the door does. The
// local run uses a tmux pane instead, since it needs a console and no descriptor.
constexpr double kPatience = 40;
// The descriptor the BBS hands down; DOOR32.SYS names it.
constexpr int kHandle = 5;

// The board goes into a "bbs" subdirectory, so the logs and received files that tests put beside
// it stay out of Snapshot. DOOR32.SYS is left to each test, and one case depends on there being
// none.
mkbbs::BbsTree Door32Bbs(const std::filesystem::path& directory) {
  mkbbs::BbsOptions options = e2e::SampleBbsOptions();
  options.layout = mkbbs::DropLayout::kDoorSys;
  options.serialBinding = "door32";
  options.caller.connectSpeed = 38400;
  options.caller.ansiGraphics = false;
  options.transferProgram = std::filesystem::path(HSLINK_BINARY);
  options.events = {mkbbs::EventFields{}};
  return mkbbs::GenerateBbsDirectory(directory / "bbs", options);
}

// The default name is lower case; on a host file system that minds case, "DOOR32.SYS" is a
// different file, so a test must write and read back under the same name.
std::filesystem::path Door32Path(const mkbbs::BbsTree& tree, const char* name = "door32.sys") {
  return tree.HostPath(tree.dropDirectory) / name;
}

// The file a BBS writes: the line's three lines, then the caller's eight.
std::string Door32Text(const std::string& lineLines) {
  return lineLines + "The Sample Board\r\n1\r\nJoe Caller\r\nJoe\r\n20\r\n60\r\n0\r\n1\r\n";
}

void WriteDoor32(const mkbbs::BbsTree& tree, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before a door is started.
  std::ofstream(Door32Path(tree), std::ios::binary) << text;
}

// The door with `handle` (when not -1) as descriptor `as`, as a BBS leaves
// it open across exec; standard error in a file.
class DoorWithHandle {
 public:
  // The parent returns right after the fork; the child stays in here until exec replaces it or
  // _exit ends it. The strings are built before the fork and live on in the child's copy of this
  // frame.
  DoorWithHandle(const mkbbs::BbsTree& tree, int handle, const std::filesystem::path& errors,
                 int as = kHandle) {
    std::string machine = "TANDREL_MACHINE=" + tree.machineFile.string();
    std::string arguments = tree.DoorArguments();
    std::string errorPath = errors.string();
    pid_ = fork();
    if (pid_ != 0) return;
    // Close-on-exec drops these two numbers at exec, while the copies dup2 makes on 0, 1 and 2 do
    // not carry the flag and stay open.
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    // Last, so that nothing opened here lands on the handle's number.
    if (handle == as) {
      // dup2 of a descriptor onto itself changes nothing and would leave close-on-exec set, so the
      // flag is cleared by hand. This happens when the test's socket already has number 5 and 5 is
      // asked for.
      fcntl(as, F_SETFD, 0);
    } else if (handle >= 0) {
      // The copy survives exec and the original, opened close-on-exec, does not. With handle 7 and
      // `as` 0, the socket replaces /dev/null as the door's standard input.
      dup2(handle, as);
    } else {
      // Number 5 may be open by inheritance or through the opens above; closing it makes sure the
      // door finds nothing there.
      close(as);
    }
    // A session of its own leaves the door without a controlling terminal, so it cannot reach the
    // test's terminal through /dev/tty or get its Ctrl-C.
    setsid();
    // putenv keeps the pointer rather than a copy, so the string must live until exec.
    putenv(machine.data());
    execl(TANDREL_BINARY, TANDREL_BINARY, arguments.c_str(), static_cast<char*>(nullptr));
    // Reached only when exec fails. _exit skips the test program's exit handlers and buffered
    // output, which belong to the parent, and 127 differs from every exit code expected below.
    _exit(127);
  }
  // Ends and reaps a door that was not seen to exit. Once status_ is set the process is already
  // reaped and its number may belong to another, and a failed fork leaves -1, which kill would
  // take as every process it may signal.
  ~DoorWithHandle() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Asks every 10 ms without blocking, until the door ends or the time is up. The result is empty
  // while it still runs, -1 when a signal ended it, else its exit code; it is kept, so a later
  // call returns it at once.
  std::optional<int> WaitExit(double seconds) {
    auto deadline = DeadlineIn(seconds);
    while (!status_ && Clock::now() < deadline) {
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Keeps a failed comparison short instead of printing whole binary files. The size comes first, so
// one lost byte of a planted file shows as 69637 against 69638.
std::string Hash(const std::string& bytes) {
  return std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
}

// Puts noise with telnet's special bytes in the place of the first sample
// file the caller may download; its name.
std::string PlantDownload(const mkbbs::BbsTree& tree, std::string& bytes) {
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(11);
  bytes.assign(64 * 1024, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  // The length 6 is needed because the literal holds a NUL; without it the string would stop after
  // three characters. In all 65536 + 4096 + 6 = 69638 bytes.
  bytes += std::string(4096, '\xFF') + std::string("\xFF\xFF\r\0\r\n", 6);
  for (const mkbbs::GeneratedArea& area : tree.areas) {
    if (area.fields.accessLevel > 20 || area.fields.exactLevel) continue;
    for (const mkbbs::GeneratedFile& file : area.files) {
      if (file.size == 0) continue;
      // Only the contents change; the file keeps its generated name, which the caller types at the
      // prompt.
      std::ofstream(tree.HostPath(area.directory + file.name), std::ios::binary | std::ios::trunc)
          << bytes;
      return file.name;
    }
  }
  // An empty name means no area had a fitting file; the tests assert on it before they start a
  // door.
  return "";
}

// The caller queues one file and takes it by ZMODEM, then quits.
void DownloadOneFile(CallerTool& caller, const std::string& name, const std::string& logs) {
  // Keys go out only after their prompt is seen. The empty file name ends the list, "q" returns to
  // the main menu and "s" starts the transfer.
  const std::pair<const char*, std::string> steps[] = {
      {"Enter Command [ D U S V Q ]", "d"},
      {"Enter Command", "a"},
      {"File to download?", name + "\r"},
      {"File to download?", "\r"},
      {"Enter Command", "q"},
      {"Enter Command [ D U S V Q ]", "s"},
      {"to start transfer? ", "\r"},
      {"Press any key to continue....", " "},
      {"Enter Command [ D U S V Q ]", "q"},
  };
  for (const auto& [shown, keys] : steps) {
    // A failed assertion leaves only this function; the test goes on to its own checks of exit
    // codes and files.
    ASSERT_TRUE(caller.WaitFor(shown)) << shown << "\n" << caller.shown() << logs;
    caller.Keys(keys);
  }
}

// A loopback connection: the caller tool dials it, the door gets the other end.
int AcceptWithin(int listener, double seconds) {
  pollfd one{listener, POLLIN, 0};
  // Polling first bounds the wait: a caller that never dials gives -1 after, say, 20 * 1000 ms,
  // where accept alone would block for good.
  if (poll(&one, 1, static_cast<int>(seconds * 1000)) <= 0) return -1;
  return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

// Listening starts before the caller tool does, so its connection can queue until AcceptWithin
// takes it. The result is -1 when the port cannot be bound.
int ListenOnLoopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool HaveZmodem() {
  return HaveProgram("sz") && HaveProgram("rz");
}

// On 5 as most BBSes hand it down, and on 0 as a super-server does: the
// console then must not take the caller's bytes for the SysOp's keys.
class Door32Telnet : public testing::TestWithParam<int> {};

TEST_P(Door32Telnet, ATelnetSocketNamedInDoor32SysCarriesAZmodemDownload) {
  if (!HaveZmodem()) GTEST_SKIP() << "sz or rz is not installed";
  const int handle = GetParam();
  sim::TempDirectory work;
  mkbbs::BbsTree tree = Door32Bbs(work.path());
  std::string bytes;
  std::string name = PlantDownload(tree, bytes);
  ASSERT_FALSE(name.empty());
  // Comm type 2 is the telnet socket, and the handle must be the number given to DoorWithHandle
  // below.
  WriteDoor32(tree, Door32Text("2\r\n" + std::to_string(handle) + "\r\n115200\r\n"));
  std::string door32Before = ReadHostFile(Door32Path(tree));
  std::string dropBefore = ReadHostFile(tree.HostPath(tree.dropDirectory + tree.dropFileName));

  int port = FreeLoopbackPort();
  int listener = ListenOnLoopback(port);
  ASSERT_GE(listener, 0);
  std::filesystem::path received = work.path() / "received";
  std::filesystem::create_directories(received);
  CallerTool caller({"127.0.0.1:" + std::to_string(port), "--telnet", "--wait", "20",
                     "--download-dir", received.string()},
                    work.path() / "caller.txt", kPatience);
  int call = AcceptWithin(listener, 20);
  close(listener);
  ASSERT_GE(call, 0);
  DoorWithHandle door(tree, call, work.path() / "door.txt", handle);
  // Without this the test would hold the connection open after the door's exit, and the caller
  // would not see it end.
  close(call);
  auto logs = [&] {
    return "\ncaller:\n" + ReadHostFile(work.path() / "caller.txt") + "\ndoor:\n" +
           ReadHostFile(work.path() / "door.txt");
  };
  DownloadOneFile(caller, name, logs());
  EXPECT_EQ(caller.WaitExit(kPatience), 0) << logs();
  EXPECT_EQ(door.WaitExit(kPatience), 0) << logs();
  EXPECT_EQ(Hash(ReadHostFile(received / name)), Hash(bytes));
  EXPECT_EQ(ReadHostFile(Door32Path(tree)), door32Before) << "DOOR32.SYS is never written";
  // This shows only that the drop file changed, not what was written to it.
  EXPECT_NE(ReadHostFile(tree.HostPath(tree.dropDirectory + tree.dropFileName)), dropBefore)
      << "the drop file is written back as ever";
}

INSTANTIATE_TEST_SUITE_P(Handles, Door32Telnet, testing::Values(5, 0));

// The DOOR32.SYS written here stops after the board's name, so the run must also do without the
// caller's lines.
TEST(Door32Line, ATerminalNamedInDoor32SysCarriesAZmodemDownload) {
  if (!HaveZmodem()) GTEST_SKIP() << "sz or rz is not installed";
  sim::TempDirectory work;
  mkbbs::BbsTree tree = Door32Bbs(work.path());
  std::string bytes;
  std::string name = PlantDownload(tree, bytes);
  ASSERT_FALSE(name.empty());
  // Upper case this time: the name is matched in any case.
  std::ofstream(Door32Path(tree, "DOOR32.SYS"), std::ios::binary)
      << "1\r\n"
      << kHandle << "\r\n38400\r\nThe Sample Board\r\n";

  // The door holds the terminal's master side, the caller dials its slave.
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  // The slave can be opened only after both of these calls have succeeded on the master.
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string slavePath = ptsname(master);
  // Held until the caller has the line: a master without a slave reads as a hang-up.
  int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  DoorWithHandle door(tree, master, work.path() / "door.txt");
  close(master);
  std::filesystem::path received = work.path() / "received";
  std::filesystem::create_directories(received);
  CallerTool caller({slavePath, "--wait", "20", "--download-dir", received.string()},
                    work.path() / "caller.txt", kPatience);
  auto logs = [&] {
    return "\ncaller:\n" + ReadHostFile(work.path() / "caller.txt") + "\ndoor:\n" +
           ReadHostFile(work.path() / "door.txt");
  };
  // The menu on the caller's side proves that the tool has the slave open, so the test may let go
  // of its own.
  ASSERT_TRUE(caller.WaitFor("Enter Command [ D U S V Q ]")) << caller.shown() << logs();
  close(slave);
  caller.Keys("\r");  // the menu again, for the script to start on
  DownloadOneFile(caller, name, logs());
  EXPECT_EQ(door.WaitExit(kPatience), 0) << logs();
  EXPECT_EQ(Hash(ReadHostFile(received / name)), Hash(bytes));
}

TEST(Door32Line, CommTypeZeroIsALocalRunWhateverTheDropFilesSpeed) {
  if (!HaveProgram("tmux")) GTEST_SKIP() << "tmux is not installed";
  sim::TempDirectory work;
  mkbbs::BbsOptions options = e2e::SampleBbsOptions();
  options.layout = mkbbs::DropLayout::kDoorSys;
  options.serialBinding = "door32";
  options.caller.connectSpeed = 38400;  // a remote caller, by the drop file
  options.consoleMode = "terminal";
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path() / "bbs", options);
  WriteDoor32(tree, Door32Text("0\r\n0\r\n0\r\n"));
  // The shell prints the exit code into the pane, and the sleep keeps the pane there to be read
  // after the door has ended.
  TmuxPane pane("TANDREL_MACHINE=" + ShellQuoted(tree.machineFile.string()) + " " +
                ShellQuoted(TANDREL_BINARY) + " " + ShellQuoted(tree.DoorArguments()) +
                "; echo EXIT=$?; sleep 60");
  ASSERT_TRUE(pane.WaitFor("Enter Command [ D U S V Q ] >>")) << pane.Capture();
  pane.Keys("Q");
  ASSERT_TRUE(pane.WaitFor("EXIT=0")) << pane.Capture();
  std::string log = ReadHostFile(tree.HostPath(tree.bbsDirectory + "CALLERS.TMP"));
  // Neither message may appear: a local run opens no line and so has none to lose.
  EXPECT_EQ(log.find("Failed to initialize Comm Port"), std::string::npos) << log;
  EXPECT_EQ(log.find("Lost Carrier"), std::string::npos) << log;
}

// Every file below the tree with its bytes: what a run that may write
// nothing must leave as it found.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
  // The map sorts by path, so two snapshots compare equal whatever order the directory walk takes.
  // Only regular files count; new empty directories and changed times do not show.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[entry.path().string()] = ReadHostFile(entry.path());
  }
  return files;
}

TEST(Door32Line, ABadDoor32SysStopsTheRunBeforeAnythingIsWritten) {
  enum class Handle { kNone, kSocket, kTerminal };
  // Messages are matched as part of the output. The 17 is a line of the generated machine file, so
  // an option in Door32Bbs that adds a line above it moves the number; the others count lines in
  // DOOR32.SYS.
  const struct {
    const char* name;
    std::optional<std::string> door32;  // none: no DOOR32.SYS at all
    Handle handle;
    std::string message;  // after the file's host path (or the machine file's)
  } cases[] = {
      {"no door32.sys", std::nullopt, Handle::kSocket,
       ".machine:17: COM1: door32: no door32.sys in "},
      {"a comm type only", "2\r\n", Handle::kSocket,
       "door32.sys:2: missing: the file ends before its comm handle (line 2)"},
      {"comm type 7", Door32Text("7\r\n5\r\n38400\r\n"), Handle::kSocket,
       "door32.sys:1: comm type '7' is out of range (0..2)"},
      {"a handle in words", Door32Text("2\r\nfive\r\n38400\r\n"), Handle::kSocket,
       "door32.sys:2: comm handle 'five' is not a number"},
      {"a baud rate in words", Door32Text("2\r\n5\r\nfast\r\n"), Handle::kSocket,
       "door32.sys:3: baud rate 'fast' is not a number"},
      {"a handle that is not open", Door32Text("2\r\n5\r\n38400\r\n"), Handle::kNone,
       "door32.sys:2: comm handle 5 is not an open descriptor"},
      {"a socket for a serial line", Door32Text("1\r\n5\r\n38400\r\n"), Handle::kSocket,
       "door32.sys:2: comm handle 5 is a socket, but comm type 1 is a serial line"},
      {"a terminal for a telnet line", Door32Text("2\r\n5\r\n38400\r\n"), Handle::kTerminal,
       "door32.sys:2: comm handle 5 is a terminal, but comm type 2 is a telnet socket"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::TempDirectory work;
    mkbbs::BbsTree tree = Door32Bbs(work.path());
    if (c.door32) WriteDoor32(tree, *c.door32);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    // Socket pair and terminal are made in every case, whichever is handed over, so the closes
    // below need no conditions.
    int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    int handle = c.handle == Handle::kNone ? -1 : c.handle == Handle::kSocket ? pair[0] : terminal;
    // Taken after DOOR32.SYS is written and before the door starts, so any difference is the
    // door's doing.
    std::map<std::string, std::string> before = Snapshot(work.path() / "bbs");
    std::filesystem::path errors = work.path() / "errors.txt";
    {
      // The inner scope kills a door that outlasts the wait, so nothing is still writing when the
      // files are compared.
      DoorWithHandle door(tree, handle, errors);
      EXPECT_EQ(door.WaitExit(kPatience), 1) << ReadHostFile(errors);
    }
    close(pair[0]);
    close(pair[1]);
    close(terminal);
    std::string shown = ReadHostFile(errors);
    // rfind from position 0 matches only at the very start, so no other output may come before the
    // message.
    EXPECT_EQ(shown.rfind("tandrel: ", 0), 0u) << shown;
    EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    EXPECT_EQ(Snapshot(work.path() / "bbs"), before) << "nothing is written";
  }
}

TEST(Door32Line, Door32SysWithoutADropFileSaysWhichFilesWereLookedFor) {
  sim::TempDirectory work;
  mkbbs::BbsTree tree = Door32Bbs(work.path());
  std::filesystem::remove(tree.HostPath(tree.dropDirectory + tree.dropFileName));
  // Comm type 0 needs no descriptor, so the removed drop file is the only thing wrong; that exits
  // with 2, where a bad DOOR32.SYS exits with 1.
  WriteDoor32(tree, Door32Text("0\r\n0\r\n0\r\n"));
  std::filesystem::path errors = work.path() / "errors.txt";
  DoorWithHandle door(tree, -1, errors);
  EXPECT_EQ(door.WaitExit(kPatience), 2) << ReadHostFile(errors);
  EXPECT_NE(ReadHostFile(errors).find(
                "Unable to read door data file!  Aborting!!!  (no drop file in " +
                tree.HostPath(tree.dropDirectory).string() +
                ": looked for SFDOORS.DAT, SFMAIN.DAT, SFFILE.DAT, SFMESS.DAT, DOOR.SYS; "
                "DOOR32.SYS names only the caller's line)"),
            std::string::npos)
      << ReadHostFile(errors);
}

}  // namespace
}  // namespace e2e
