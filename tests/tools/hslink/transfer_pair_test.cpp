// hslink against the caller tool on a pseudo-terminal, without the door: the
// door's side of the line is hslink's standard input and output, the caller
// dials the slave, and lrzsz moves the files.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "host_files.h"
#include "sim_machine.h"

namespace {

constexpr auto kDeadline = std::chrono::seconds(60);

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

// Waits for a child against a deadline; a child still running then is killed
// and counts as a failure (-1).
int WaitWithin(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    poll(nullptr, 0, 10);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t Start(const std::vector<std::string>& argv, int in, int out, const std::string& errFile,
            const std::vector<std::pair<std::string, std::string>>& environment) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  dup2(in, STDIN_FILENO);
  dup2(out, STDOUT_FILENO);
  int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(err, STDERR_FILENO);
  // Neither end may keep the other's side of the pty open.
  for (int fd = 3; fd < 1024; ++fd) close(fd);
  for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

struct PairResult {
  int hslink = -1;
  int caller = -1;
  std::string hslinkLog;
  std::string callerLog;
};

// A BBS drive C: with the door's work directory, a machine file for it, and
// the caller's own directories.
class TransferPairTest : public ::testing::Test {
 protected:
  TransferPairTest() {
    std::filesystem::create_directories(Drive() / "DOORS/TANDREL/TDLTR01.WRK");
    std::filesystem::create_directories(Downloads());
    sim::WriteHostFile(root_.path() / "tandrel.machine",
                       "[drives]\nC = " + Drive().string() + "\n");
  }

  std::filesystem::path Drive() const { return root_.path() / "C"; }
  std::filesystem::path Work() const { return Drive() / "DOORS/TANDREL/TDLTR01.WRK"; }
  std::filesystem::path Downloads() const { return root_.path() / "caller/downloads"; }
  std::filesystem::path Own(const std::string& name) const {
    return root_.path() / "caller" / name;
  }

  void SendList(const std::string& lines) {
    sim::WriteHostFile(Drive() / "DOORS/TANDREL/FILES.2GO", lines);
  }

  PairResult Run(const std::vector<std::string>& uploads) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    std::string slavePath = ptsname(master);
    // Held open for the whole run, as the door's line keeps its slave
    // usable: the caller's end never sees a hang-up before hslink ends.
    int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    termios modes;
    tcgetattr(slave, &modes);
    cfmakeraw(&modes);
    tcsetattr(slave, TCSANOW, &modes);

    std::vector<std::string> hslinkArgs = {
        HSLINK_BINARY, "-P1", "-UC:\\DOORS\\TANDREL\\TDLTR01.WRK", "@C:\\DOORS\\TANDREL\\FILES.2GO",
        "-NOC:\\DOORS\\TANDREL\\FILEDIRS.LIS"};
    // The door hands its DOS environment to the child: PATH names no host
    // directory.
    pid_t hslink = Start(hslinkArgs, master, master, (root_.path() / "hslink.log").string(),
                         {{"TANDREL_MACHINE", (root_.path() / "tandrel.machine").string()},
                          {"PATH", "C:\\BIN;C:\\DOORS\\TANDREL"}});
    std::vector<std::string> callerArgs = {CALLER_BINARY, slavePath, "--download-dir",
                                           Downloads().string()};
    for (const std::string& upload : uploads) {
      callerArgs.push_back("--upload");
      callerArgs.push_back(upload);
    }
    int nothing = open("/dev/null", O_RDWR);
    pid_t caller = Start(callerArgs, nothing, nothing, (root_.path() / "caller.log").string(), {});
    close(nothing);
    close(master);

    PairResult result;
    auto deadline = std::chrono::steady_clock::now() + kDeadline;
    result.hslink = WaitWithin(hslink, deadline);
    result.caller = WaitWithin(caller, deadline);
    close(slave);
    result.hslinkLog = sim::ReadHostFile(root_.path() / "hslink.log");
    result.callerLog = sim::ReadHostFile(root_.path() / "caller.log");
    return result;
  }

  sim::TempDirectory root_;
};

TEST_F(TransferPairTest, FilesArriveByteForByteBothWays) {
  std::string game = RandomBytes(700 * 1024, 1);
  std::string note =
      "ZMODEM escapes these: \x18\x11\x13\x10\x8d\r\n**\x18"
      "B00";
  sim::WriteHostFile(Drive() / "FILES/GAMES/GAME.ZIP", game);
  sim::WriteHostFile(Drive() / "FILES/TEXT/note.txt", note);
  SendList("C:\\FILES\\GAMES\\GAME.ZIP\r\nC:\\FILES\\TEXT\\NOTE.TXT\r\n");
  std::string upload = RandomBytes(300 * 1024, 2);
  sim::WriteHostFile(Own("MYFILE.ARJ"), upload);
  sim::WriteHostFile(Own("small.txt"), "x");

  PairResult result = Run({Own("MYFILE.ARJ").string(), Own("small.txt").string()});

  EXPECT_EQ(result.hslink, 0) << result.hslinkLog;
  EXPECT_EQ(result.caller, 0) << result.callerLog;
  EXPECT_EQ(sim::ReadHostFile(Downloads() / "GAME.ZIP"), game);
  EXPECT_EQ(sim::ReadHostFile(Downloads() / "note.txt"), note);
  EXPECT_EQ(sim::ReadHostFile(Work() / "MYFILE.ARJ"), upload);
  EXPECT_EQ(sim::ReadHostFile(Work() / "small.txt"), "x");
  // Only the uploads: the receiver's private directory is gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Work()), {}), 2);
}

TEST_F(TransferPairTest, NothingToSendOrReceiveEndsCleanly) {
  SendList("");
  PairResult result = Run({});
  EXPECT_EQ(result.hslink, 0) << result.hslinkLog;
  EXPECT_EQ(result.caller, 0) << result.callerLog;
  EXPECT_NE(result.callerLog.find("upload: nothing to send"), std::string::npos)
      << result.callerLog;
  EXPECT_TRUE(std::filesystem::is_empty(Work()));
}

TEST_F(TransferPairTest, AFileNotSentGivesANonzeroExit) {
  struct Case {
    const char* name;
    std::string list;
    bool callerHasIt;
  };
  // A host file beside the drive, as a planted list names it.
  sim::WriteHostFile(root_.path() / "HOST.DAT", "the host's");
  const Case cases[] = {
      {"missing from the area", "C:\\FILES\\ONE.ZIP\r\nC:\\FILES\\GONE.ZIP\r\n", false},
      {"skipped by the caller, who has it", "C:\\FILES\\ONE.ZIP\r\n", true},
      {"outside every drive", "C:\\FILES\\ONE.ZIP\r\n" + (root_.path() / "HOST.DAT").string(),
       false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(Downloads());
    std::filesystem::create_directories(Downloads());
    sim::WriteHostFile(Drive() / "FILES/ONE.ZIP", "one");
    if (c.callerHasIt) sim::WriteHostFile(Downloads() / "ONE.ZIP", "mine");
    SendList(c.list);
    PairResult result = Run({});
    EXPECT_EQ(result.hslink, 1) << c.name << "\n" << result.hslinkLog;
    EXPECT_EQ(sim::ReadHostFile(Downloads() / "ONE.ZIP"), c.callerHasIt ? "mine" : "one") << c.name;
    EXPECT_FALSE(std::filesystem::exists(Downloads() / "HOST.DAT")) << c.name;
  }
}

TEST_F(TransferPairTest, AHostileNameStaysInsideTheUploadDirectory) {
  SendList("");
  sim::WriteHostFile(Work() / "KEEP.TXT", "the door's");
  // Names a DOS sender could give: its separators mean nothing to the host.
  sim::WriteHostFile(Own("..\\..\\..\\EVIL.BAT"), "evil");
  sim::WriteHostFile(Own("keep.txt"), "replacement");

  PairResult result = Run({Own("..\\..\\..\\EVIL.BAT").string(), Own("keep.txt").string()});

  EXPECT_EQ(result.hslink, 0) << result.hslinkLog;
  EXPECT_EQ(sim::ReadHostFile(Work() / "EVIL.BAT"), "evil");
  EXPECT_EQ(sim::ReadHostFile(Work() / "KEEP.TXT"), "the door's");
  EXPECT_FALSE(std::filesystem::exists(Work() / "keep.txt"));
  EXPECT_NE(result.hslinkLog.find("refused keep.txt"), std::string::npos) << result.hslinkLog;
  // The caller's own file and the placed upload are the only EVIL anywhere.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.path())) {
    bool known = entry.path() == Own("..\\..\\..\\EVIL.BAT") || entry.path() == Work() / "EVIL.BAT";
    if (!known) {
      EXPECT_EQ(entry.path().string().find("EVIL"), std::string::npos) << entry.path();
    }
  }
}

}  // namespace
