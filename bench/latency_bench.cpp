// latency_bench [--samples N] [--areas N --files N]
//
// Key to first byte: the caller sends Enter the moment the prompt has arrived
// and times how long until the first byte of the answer comes back. Measured
// over a pseudo-terminal and over a loopback TCP connection, each for the
// real door at its main menu (the answer is the menu's redraw) and for a
// minimal program that answers the same key at once, all in one run. With
// --areas, the door's BBS has that many areas of --files files, left to
// settle before the door starts, so that the first keys come while the door
// reads their indexes ahead in its idle time.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_door.h"
#include "bench_support.h"
#include "mkbbs/bbs_generator.h"

namespace {

using bench::DialLoopback;
using bench::MakeRaw;
using bench::OpenWhenThere;
using bench::ReadUntil;

using Clock = std::chrono::steady_clock;
const std::string kPrompt = " ] >> ";
// A BIOS tick: an answer this late waited out a sleep it should not have.
constexpr double kTickMilliseconds = 54.9;

// The caller's side: each sample waits for the whole prompt, sends Enter and
// times until the first byte of the answer.
std::vector<double> Sample(int fd, int samples) {
  std::vector<double> milliseconds;
  std::string seen;
  if (!ReadUntil(fd, seen, kPrompt, 30)) return milliseconds;
  for (int i = 0; i < samples; ++i) {
    auto start = Clock::now();
    if (write(fd, "\r", 1) != 1) break;
    pollfd one{fd, POLLIN, 0};
    if (poll(&one, 1, 10000) <= 0) break;
    milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    seen.clear();
    if (!ReadUntil(fd, seen, kPrompt, 10)) break;
  }
  return milliseconds;
}

// The minimal answering program: the prompt, then for every key a form feed
// and the prompt again.
[[noreturn]] void Answer(int fd) {
  if (write(fd, kPrompt.data(), kPrompt.size()) < 0) _exit(1);
  char key;
  while (read(fd, &key, 1) == 1) {
    std::string answer = "\f" + kPrompt;
    if (write(fd, answer.data(), answer.size()) < 0) break;
  }
  _exit(0);
}

int ListenOnLoopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 1) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("no loopback socket");
  }
  port = ntohs(address.sin_port);
  return fd;
}

void EndChild(pid_t pid) {
  int status;
  for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
}

std::vector<double> MinimalOverPty(int samples) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  MakeRaw(slave);
  pid_t pid = fork();
  if (pid == 0) {
    close(slave);
    Answer(master);
  }
  close(master);
  std::vector<double> result = Sample(slave, samples);
  close(slave);
  EndChild(pid);
  return result;
}

std::vector<double> MinimalOverTcp(int samples) {
  int port = 0;
  int listener = ListenOnLoopback(port);
  pid_t pid = fork();
  if (pid == 0) {
    int fd = accept(listener, nullptr, nullptr);
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    Answer(fd);
  }
  close(listener);
  int fd = DialLoopback(port, 10);
  std::vector<double> result = Sample(fd, samples);
  close(fd);
  EndChild(pid);
  return result;
}

// The real door on a generated BBS, its COM1 bound as given; `dial` makes
// the caller's connection once the door runs.
struct TreeSize {
  int areas = 0;  // 0: mkbbs's own
  int files = 0;
};

std::vector<double> Door(const std::filesystem::path& scratch, const std::string& binding,
                         const std::function<int()>& dial, int samples, TreeSize size) {
  mkbbs::BbsOptions options;
  options.serialBinding = binding;
  options.caller.connectSpeed = 38400;
  options.caller.minutesLeft = 600;
  if (size.areas > 0) {
    options.areas = size.areas;
    options.filesPerArea = size.files;
  }
  std::filesystem::remove_all(scratch / "bbs");
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(scratch / "bbs", options);
  // Settled, as a BBS's areas are: only then are their indexes kept.
  if (size.areas > 0) std::this_thread::sleep_for(std::chrono::milliseconds(3200));
  pid_t pid = bench::StartDoor(tree);
  int fd = dial();
  std::vector<double> result;
  if (fd >= 0) {
    result = Sample(fd, samples);
    if (write(fd, "q", 1) != 1) {
    }
    close(fd);
  }
  EndChild(pid);
  return result;
}

void Report(const char* name, std::vector<double> ms, int samples) {
  if (ms.empty()) {
    std::printf("%-22s no samples\n", name);
    return;
  }
  std::sort(ms.begin(), ms.end());
  auto at = [&](double fraction) {
    return ms[std::min(ms.size() - 1, static_cast<size_t>(fraction * ms.size()))];
  };
  long tickLong =
      std::count_if(ms.begin(), ms.end(), [](double m) { return m >= kTickMilliseconds; });
  std::printf("%-22s %4zu/%d samples  median %7.3f ms  p99 %7.3f ms  max %7.3f ms  tick-long %ld\n",
              name, ms.size(), samples, at(0.5), at(0.99), ms.back(), tickLong);
}

}  // namespace

int main(int argc, char** argv) {
  int samples = 1000;
  TreeSize size;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--samples") samples = std::atoi(argv[i + 1]);
    if (option == "--areas") size.areas = std::clamp(std::atoi(argv[i + 1]), 0, 500);
    if (option == "--files") size.files = std::max(0, std::atoi(argv[i + 1]));
  }
  signal(SIGPIPE, SIG_IGN);
  char pattern[] = "/tmp/latency-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  std::filesystem::path scratch = pattern;
  int code = 0;
  try {
    std::string link = (scratch / "com1").string();
    Report("minimal, pty", MinimalOverPty(samples), samples);
    Report("door, pty",
           Door(
               scratch, "pty " + link, [&] { return OpenWhenThere(link, 20); }, samples, size),
           samples);
    Report("minimal, tcp", MinimalOverTcp(samples), samples);
    int port = 0;
    close(ListenOnLoopback(port));  // a free port for the door to listen on
    Report("door, tcp",
           Door(
               scratch, "tcp-listen 127.0.0.1:" + std::to_string(port),
               [&] { return DialLoopback(port, 20); }, samples, size),
           samples);
  } catch (const std::exception& failure) {
    std::printf("latency_bench: %s\n", failure.what());
    code = 1;
  }
  std::filesystem::remove_all(scratch);
  return code;
}
