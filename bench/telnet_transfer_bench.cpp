// telnet_transfer_bench [--megabytes N] [--runs N]
//
// N MB down and N MB up with ZMODEM through the real door, in each run once
// on a raw TCP line (tcp-listen, the baseline) and once on a telnet line
// (telnet-listen, the caller tool with --telnet), the order changing from
// run to run. The door runs hslink, which runs lrzsz on the relay's socket
// pair; on the telnet line the relay escapes and unescapes every byte both
// ways, and the caller tool does the same at its end.
//
// Series are the caller's own times of its rz (download) and sz (upload),
// and the whole from ENTER at the transfer prompt until the upload ended;
// the ratios are raw-time / telnet-time of the same run, so 1.0 means the
// telnet line costs nothing and 0.9 that it takes about 11 % longer. Files
// are checked byte for byte.

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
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

#include "bench_door.h"
#include "bench_support.h"
#include "mkbbs/bbs_generator.h"

namespace {

using bench::Check;
using bench::FreeLoopbackPort;
using bench::ReadFile;
using bench::SecondsSince;
using bench::Series;
using bench::WaitFor;
using bench::WriteFile;

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Random bytes, with runs of 0xFF and the CR sequences a telnet line treats
// specially mixed in, so that the escaping has work to do.
std::string TransferBytes(size_t size, unsigned seed) {
  std::string bytes = bench::RandomBytes(size, seed);
  static const std::string kSpecial("\xFF\xFF\r\0\r\n\xFF", 7);
  for (size_t i = 0; i + kSpecial.size() <= size; i += 4096) {
    bytes.replace(i, kSpecial.size(), kSpecial);
  }
  return bytes;
}

// The caller tool with its keys, screen and progress on pipes.
struct CallerTool {
  pid_t pid = -1;
  int keys = -1;
  int screen = -1;
  int progress = -1;

  explicit CallerTool(const std::vector<std::string>& argv) {
    int in[2], out[2], err[2];
    Check(pipe(in) == 0 && pipe(out) == 0 && pipe(err) == 0, "pipes");
    pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      for (int fd = 3; fd < 1024; ++fd) close(fd);
      std::vector<char*> args;
      for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    keys = in[1];
    screen = out[0];
    progress = err[0];
  }
  ~CallerTool() {
    for (int fd : {keys, screen, progress}) {
      if (fd >= 0) close(fd);
    }
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  void Type(const std::string& text) const {
    Check(write(keys, text.data(), text.size()) == static_cast<ssize_t>(text.size()),
          "cannot type");
  }
  int Wait() {
    close(keys);
    keys = -1;
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  }
};

// The seconds in "<what> ended with exit code 0 after S s".
double ReportedSeconds(const std::string& said, const std::string& what) {
  std::string mark = what + " ended with exit code 0 after ";
  size_t at = said.find(mark);
  Check(at != std::string::npos, "the caller did not report: " + mark + "\n" + said);
  return std::strtod(said.c_str() + at + mark.size(), nullptr);
}

struct Setup {
  fs::path root;
  std::string down;  // the BBS's file
  std::string up;    // the caller's file
};

struct Times {
  double down = 0;
  double up = 0;
  double whole = 0;
};

Times Transfer(const Setup& setup, bool telnet) {
  fs::path out = setup.root / (telnet ? "telnet" : "raw");
  fs::remove_all(out);
  int port = FreeLoopbackPort();
  Check(port > 0, "no free port");
  std::string address = "127.0.0.1:" + std::to_string(port);
  mkbbs::BbsOptions options;
  options.areas = 2;
  options.filesPerArea = 2;
  options.caller.connectSpeed = 115200;
  options.caller.maxPortSpeed = 115200;
  options.caller.minutesLeft = 600;
  options.caller.maxDownloadBytesPerDay = 2000000000;
  options.caller.downloadBytesToday = 0;
  options.serialBinding = (telnet ? "telnet-listen " : "tcp-listen ") + address;
  options.transferProgram = HSLINK_BINARY;
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(out, options);
  WriteFile(tree.HostPath(tree.areas.front().directory) / "DOWN.BIN", setup.down);
  fs::path received = out / "received";
  fs::create_directories(received);

  pid_t door = bench::StartDoor(tree);
  std::vector<std::string> argv = {CALLER_BINARY,
                                   address,
                                   "--wait",
                                   "20",
                                   "--raw",
                                   "--download-dir",
                                   received.string(),
                                   "--upload",
                                   (setup.root / "UP.BIN").string()};
  if (telnet) argv.push_back("--telnet");
  CallerTool caller(argv);
  std::string shown, said;
  auto step = [&](const std::string& text, const std::string& keys) {
    if (!WaitFor(caller.screen, shown, text, 30)) {
      kill(door, SIGTERM);
      waitpid(door, nullptr, 0);
      std::string tail = shown.substr(shown.size() > 1500 ? shown.size() - 1500 : 0);
      throw std::runtime_error("no \"" + text + "\" on the caller's screen; it shows:\n" + tail);
    }
    shown.erase(0, shown.find(text) + text.size());
    caller.Type(keys);
  };
  step("Enter Command", "D");
  step("Quit to Main Menu", "A");
  step("File to download?", "DOWN.BIN\r");
  step("File to download?", "\r");
  step("Download File Menu", "");
  step(" ] >> ", "S");
  step("to start transfer?", "");
  auto start = Clock::now();
  caller.Type("\r");
  if (!WaitFor(caller.progress, said, "upload ended", 300)) {
    kill(door, SIGTERM);
    waitpid(door, nullptr, 0);
    throw std::runtime_error("the upload did not end; the caller said:\n" + said);
  }
  Times times;
  times.whole = SecondsSince(start);
  WaitFor(caller.progress, said, " s\r\n", 5);
  times.down = ReportedSeconds(said, "download");
  times.up = ReportedSeconds(said, "upload");
  step("File description?", "Benchmark upload\r");
  caller.Type("\x1d");  // the caller tool's hang-up key
  caller.Wait();
  int status = 0;
  waitpid(door, &status, 0);
  Check(ReadFile(received / "DOWN.BIN") == setup.down, "the download differs");
  Check(ReadFile(tree.HostPath(tree.uploadDirectory + "UP.BIN")) == setup.up, "the upload differs");
  std::string log = ReadFile(tree.HostPath("C:\\SF\\CALLERS.TMP"));
  Check(log.find("with return code = 0") != std::string::npos, "the door's log: " + log);
  return times;
}

struct Row {
  const char* name;
  Series raw, telnet, ratio;
  void Add(double rawSeconds, double telnetSeconds) {
    raw.Add(rawSeconds);
    telnet.Add(telnetSeconds);
    ratio.Add(rawSeconds / telnetSeconds);
  }
  void Print() const {
    std::printf("  %-9s raw %s s   telnet %s s   ratio %s\n", name, raw.Text("%.3f").c_str(),
                telnet.Text("%.3f").c_str(), ratio.Text("%.3f").c_str());
  }
};

}  // namespace

int main(int argc, char** argv) {
  size_t megabytes = 10;
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--megabytes" && i + 1 < argc) {
      megabytes = std::strtoul(argv[++i], nullptr, 10);
    } else if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: telnet_transfer_bench [--megabytes N] [--runs N]\n");
      return 2;
    }
  }
  signal(SIGPIPE, SIG_IGN);
  char pattern[] = "/tmp/telnet_transfer_bench.XXXXXX";
  Setup setup;
  setup.root = mkdtemp(pattern);
  size_t bytes = megabytes * 1024 * 1024;
  setup.down = TransferBytes(bytes, 1);
  setup.up = TransferBytes(bytes, 2);
  WriteFile(setup.root / "UP.BIN", setup.up);

  Row down{"download", {}, {}, {}}, up{"upload", {}, {}, {}}, whole{"whole", {}, {}, {}};
  int status = 0;
  try {
    for (int run = 1; run <= runs; ++run) {
      // Alternate which line goes first, so that neither always meets a
      // warmer or a busier machine.
      Times raw, telnet;
      if (run % 2 == 1) {
        raw = Transfer(setup, false);
        telnet = Transfer(setup, true);
      } else {
        telnet = Transfer(setup, true);
        raw = Transfer(setup, false);
      }
      down.Add(raw.down, telnet.down);
      up.Add(raw.up, telnet.up);
      whole.Add(raw.whole, telnet.whole);
      std::printf(
          "run %d: raw down %.3f up %.3f whole %.3f s; telnet down %.3f up %.3f whole %.3f s; "
          "ratio whole %.3f\n",
          run, raw.down, raw.up, raw.whole, telnet.down, telnet.up, telnet.whole,
          raw.whole / telnet.whole);
      std::fflush(stdout);
    }
    std::printf("\n%zu MB down + %zu MB up, %d runs, min / median / max:\n", megabytes, megabytes,
                runs);
    down.Print();
    up.Print();
    whole.Print();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "telnet_transfer_bench: %s\n", failure.what());
    status = 1;
  }
  std::error_code ignored;
  fs::remove_all(setup.root, ignored);
  return status;
}
