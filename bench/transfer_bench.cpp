// transfer_bench [--megabytes N] [--runs N] [--no-door]
//
// N MB down and N MB up with ZMODEM over a pseudo-terminal, three ways in each
// run, side by side:
//   direct  the lrzsz pair connected straight: sz on the master, rz on the
//           slave, then rz on the master and sz on the slave (the baseline);
//   tools   hslink on the master with the door's command line, the caller
//           tool on the slave (downloads and --upload), no door;
//   door    the real tandrel on a pty line from a sample BBS: the caller tool
//           queues the download, presses S and ENTER, and the door runs
//           HSLINK.EXE (hslink) swapped out; timed from ENTER until the
//           caller's upload has ended; and its two sessions alone, the
//           caller tool's own times of its rz and sz (without the door's
//           start of the transfer and hslink's pause before the upload).
// Each figure is bytes moved (down + up) per second; the ratios are against
// the direct pair of the same run. Files are checked byte for byte.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "mkbbs/bbs_generator.h"

namespace {

using bench::Check;
using bench::RandomBytes;
using bench::ReadFile;
using bench::SecondsSince;
using bench::Series;
using bench::WaitFor;
using bench::WriteFile;

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

void MakeRaw(int fd) {
  termios modes;
  if (tcgetattr(fd, &modes) == 0) {
    cfmakeraw(&modes);
    tcsetattr(fd, TCSANOW, &modes);
  }
}

struct Pty {
  int master = -1;
  int slave = -1;
  std::string slavePath;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    slavePath = ptsname(master);
    slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    MakeRaw(slave);
  }
  ~Pty() { LetGo(); }
  // The two programs own the line alone: when one ends the other sees the
  // hang-up, as lrzsz expects of a line it was started on.
  void LetGo() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
    master = slave = -1;
  }
};

struct Spawn {
  std::vector<std::string> argv;
  std::string directory;
  int in = -1;
  int out = -1;
  int err = -1;  // -1: /dev/null
  std::vector<std::pair<std::string, std::string>> environment;
};

pid_t Start(const Spawn& spawn) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  int null = open("/dev/null", O_RDWR);
  dup2(spawn.in >= 0 ? spawn.in : null, STDIN_FILENO);
  dup2(spawn.out >= 0 ? spawn.out : null, STDOUT_FILENO);
  dup2(spawn.err >= 0 ? spawn.err : null, STDERR_FILENO);
  for (int fd = 3; fd < 1024; ++fd) close(fd);
  for (const auto& [name, value] : spawn.environment) setenv(name.c_str(), value.c_str(), 1);
  if (!spawn.directory.empty() && chdir(spawn.directory.c_str()) != 0) _exit(126);
  std::vector<char*> args;
  for (const std::string& arg : spawn.argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Setup {
  fs::path root;
  size_t bytes = 0;
  std::string down;  // the BBS's file
  std::string up;    // the caller's file
};

// The lrzsz pair on a pty, one direction after the other.
double Direct(const Setup& setup) {
  fs::path dl = setup.root / "direct/dl";
  fs::path ul = setup.root / "direct/ul";
  fs::remove_all(setup.root / "direct");
  fs::create_directories(dl);
  fs::create_directories(ul);
  auto start = Clock::now();
  {
    Pty pty;
    pid_t sender = Start(
        {{"sz", "-q", (setup.root / "DOWN.BIN").string()}, "", pty.master, pty.master, -1, {}});
    pid_t receiver = Start({{"rz", "-q"}, dl.string(), pty.slave, pty.slave, -1, {}});
    pty.LetGo();
    Check(Wait(sender) == 0 && Wait(receiver) == 0, "direct download failed");
  }
  double downSeconds = SecondsSince(start);
  {
    Pty pty;
    pid_t receiver = Start({{"rz", "-q"}, ul.string(), pty.master, pty.master, -1, {}});
    pid_t sender = Start(
        {{"sz", "-q", (setup.root / "caller/UP.BIN").string()}, "", pty.slave, pty.slave, -1, {}});
    pty.LetGo();
    Check(Wait(sender) == 0 && Wait(receiver) == 0, "direct upload failed");
  }
  double seconds = SecondsSince(start);
  if (std::getenv("TRANSFER_BENCH_VERBOSE") != nullptr) {
    std::fprintf(stderr, "direct: down %.3f s, up %.3f s\n", downSeconds, seconds - downSeconds);
  }
  Check(ReadFile(dl / "DOWN.BIN") == setup.down && ReadFile(ul / "UP.BIN") == setup.up,
        "direct: files differ");
  return seconds;
}

// hslink and the caller tool on a pty, without the door.
double Tools(const Setup& setup) {
  fs::path c = setup.root / "tools/C";
  fs::path dl = setup.root / "tools/dl";
  fs::remove_all(setup.root / "tools");
  fs::create_directories(c / "WORK");
  fs::create_directories(dl);
  // A copy, not a link: the transfer program sends only files that stand
  // inside a drive.
  fs::copy_file(setup.root / "DOWN.BIN", c / "DOWN.BIN");
  WriteFile(c / "FILES.2GO", "C:\\DOWN.BIN\r\n");
  WriteFile(setup.root / "tools/machine", "[drives]\nC = " + c.string() + "\n");
  auto start = Clock::now();
  Pty pty;
  pid_t hslink =
      Start({{HSLINK_BINARY, "-P1", "-UC:\\WORK", "@C:\\FILES.2GO"},
             "",
             pty.master,
             pty.master,
             -1,
             {{"TANDREL_MACHINE", (setup.root / "tools/machine").string()}, {"PATH", "C:\\BIN"}}});
  pid_t caller = Start({{CALLER_BINARY, pty.slavePath, "--download-dir", dl.string(), "--upload",
                         (setup.root / "caller/UP.BIN").string()},
                        "",
                        -1,
                        -1,
                        -1,
                        {}});
  close(pty.master);
  pty.master = -1;
  int hslinkEnd = Wait(hslink);
  double seconds = SecondsSince(start);
  int callerEnd = Wait(caller);
  Check(hslinkEnd == 0 && callerEnd == 0,
        "tools: hslink " + std::to_string(hslinkEnd) + ", caller " + std::to_string(callerEnd));
  Check(ReadFile(dl / "DOWN.BIN") == setup.down && ReadFile(c / "WORK/UP.BIN") == setup.up,
        "tools: files differ");
  return seconds;
}

void Keys(int fd, const std::string& keys) {
  if (write(fd, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("cannot type");
  }
}

// The seconds the caller tool gives for one of its lrzsz programs ("download
// ended with exit code 0 after 0.150 s"), or a negative number.
double CallerSeconds(const std::string& said, const std::string& what) {
  std::string marker = what + " ended with exit code 0 after ";
  size_t at = said.find(marker);
  return at == std::string::npos ? -1 : std::strtod(said.c_str() + at + marker.size(), nullptr);
}

struct DoorTimes {
  double whole = 0;     // from ENTER until the upload ended
  double sessions = 0;  // the caller's rz and sz, as it timed them
};

// The real door with the caller tool as the far end.
DoorTimes Door(const Setup& setup) {
  fs::path out = setup.root / "door";
  fs::remove_all(out);
  fs::path link = out / "line";
  mkbbs::BbsOptions options;
  options.areas = 2;
  options.filesPerArea = 2;
  options.caller.connectSpeed = 115200;
  options.caller.maxPortSpeed = 115200;
  options.caller.minutesLeft = 600;
  options.caller.maxDownloadBytesPerDay = 2000000000;
  options.caller.downloadBytesToday = 0;
  options.serialBinding = "pty " + link.string();
  options.transferProgram = HSLINK_BINARY;
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(out, options);
  fs::path area = tree.HostPath(tree.areas.front().directory);
  WriteFile(area / "DOWN.BIN", setup.down);
  fs::path dl = out / "dl";
  fs::create_directories(dl);

  pid_t door = Start({{TANDREL_BINARY, tree.DoorArguments()},
                      "",
                      -1,
                      -1,
                      -1,
                      {{"TANDREL_MACHINE", tree.machineFile.string()}}});
  int keys[2];
  int screen[2];
  int progress[2];
  Check(pipe(keys) == 0 && pipe(screen) == 0 && pipe(progress) == 0, "pipes");
  pid_t caller = Start({{CALLER_BINARY, link.string(), "--raw", "--download-dir", dl.string(),
                         "--upload", (setup.root / "caller/UP.BIN").string()},
                        "",
                        keys[0],
                        screen[1],
                        progress[1],
                        {}});
  close(keys[0]);
  close(screen[1]);
  close(progress[1]);
  std::string shown;
  std::string said;
  auto step = [&](const std::string& text, const std::string& then) {
    if (!WaitFor(screen[0], shown, text, 30)) {
      kill(door, SIGTERM);
      std::string tail = shown.substr(shown.size() > 1500 ? shown.size() - 1500 : 0);
      throw std::runtime_error("door: no \"" + text + "\" on the caller's screen; it shows:\n" +
                               tail);
    }
    // What came after the text is still to be looked at.
    shown.erase(0, shown.find(text) + text.size());
    Keys(keys[1], then);
  };
  step("Enter Command", "D");
  step("Quit to Main Menu", "A");
  step("File to download?", "DOWN.BIN\r");
  step("File to download?", "\r");
  step("Download File Menu", "");
  step(" ] >> ", "S");
  step("to start transfer?", "");
  auto start = Clock::now();
  Keys(keys[1], "\r");
  if (!WaitFor(progress[0], said, "upload ended", 120)) {
    kill(door, SIGTERM);
    throw std::runtime_error("door: the upload did not end; the caller said:\n" + said +
                             "\nthe door's log:\n" +
                             ReadFile(tree.HostPath("C:\\SF\\CALLERS.TMP")));
  }
  DoorTimes times;
  times.whole = SecondsSince(start);
  if (std::getenv("TRANSFER_BENCH_VERBOSE") != nullptr) {
    std::fprintf(stderr, "door: %.3f s in all; the caller said:\n%s", times.whole, said.c_str());
  }
  // The door asks for the unannounced upload's description; then hang up.
  step("File description?", "Benchmark upload\r");
  Keys(keys[1], "\x1d");
  close(keys[1]);
  int callerEnd = Wait(caller);
  int doorEnd = Wait(door);
  close(screen[0]);
  close(progress[0]);
  Check(said.find("download ended with exit code 0") != std::string::npos &&
            said.find("upload ended with exit code 0") != std::string::npos,
        "door: " + said);
  Check(ReadFile(dl / "DOWN.BIN") == setup.down, "door: the download differs");
  std::string log = ReadFile(tree.HostPath("C:\\SF\\CALLERS.TMP"));
  Check(log.find("with return code = 0") != std::string::npos, "door: " + log);
  (void)callerEnd;
  (void)doorEnd;
  double down = CallerSeconds(said, "download");
  double up = CallerSeconds(said, "upload");
  Check(down > 0 && up > 0, "door: no times from the caller: " + said);
  times.sessions = down + up;
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  size_t megabytes = 10;
  int runs = 5;
  bool door = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--megabytes" && i + 1 < argc) {
      megabytes = std::strtoul(argv[++i], nullptr, 10);
    } else if (arg == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (arg == "--no-door") {
      door = false;
    } else {
      std::fprintf(stderr, "usage: transfer_bench [--megabytes N] [--runs N] [--no-door]\n");
      return 2;
    }
  }
  signal(SIGPIPE, SIG_IGN);
  char pattern[] = "/tmp/transfer_bench.XXXXXX";
  Setup setup;
  setup.root = mkdtemp(pattern);
  setup.bytes = megabytes * 1024 * 1024;
  setup.down = RandomBytes(setup.bytes, 1);
  setup.up = RandomBytes(setup.bytes, 2);
  WriteFile(setup.root / "DOWN.BIN", setup.down);
  WriteFile(setup.root / "caller/UP.BIN", setup.up);

  Series direct, tools, doorFigures, toolsRatio, doorRatio, sessions, sessionsRatio;
  int status = 0;
  try {
    for (int run = 1; run <= runs; ++run) {
      double moved = 2.0 * static_cast<double>(setup.bytes);
      double d = moved / Direct(setup);
      double t = moved / Tools(setup);
      direct.Add(d);
      tools.Add(t);
      toolsRatio.Add(t / d);
      std::printf("run %d: direct %.0f B/s, tools %.0f B/s (%.3f)", run, d, t, t / d);
      if (door) {
        DoorTimes times = Door(setup);
        double through = moved / times.whole;
        doorFigures.Add(through);
        doorRatio.Add(through / d);
        sessions.Add(moved / times.sessions);
        sessionsRatio.Add(moved / times.sessions / d);
        std::printf(", door %.0f B/s (%.3f), its sessions %.0f B/s (%.3f)", through, through / d,
                    moved / times.sessions, moved / times.sessions / d);
      }
      std::printf("\n");
      std::fflush(stdout);
    }
    std::printf("\n%zu MB down + %zu MB up, %d runs, min / median / max:\n", megabytes, megabytes,
                runs);
    std::printf("  direct sz/rz on a pty:        %s B/s\n", direct.Text("%.0f").c_str());
    std::printf("  hslink + caller, no door:     %s B/s, ratio %s\n", tools.Text("%.0f").c_str(),
                toolsRatio.Text("%.3f").c_str());
    if (door) {
      std::printf("  through the door:             %s B/s, ratio %s\n",
                  doorFigures.Text("%.0f").c_str(), doorRatio.Text("%.3f").c_str());
      std::printf("  the door's two sessions:      %s B/s, ratio %s\n",
                  sessions.Text("%.0f").c_str(), sessionsRatio.Text("%.3f").c_str());
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "transfer_bench: %s\n", failure.what());
    status = 1;
  }
  std::error_code ignored;
  fs::remove_all(setup.root, ignored);
  return status;
}
