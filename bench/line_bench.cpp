// line_bench [--megabytes N] [--idle-seconds N] [--keys N]
//
// 1. Output throughput: the same coloured text, N MB of it, written (a) by the
//    door's own path, Terminal::SendText -> serial driver -> UART model -> pty,
//    with the local ANSI interpreter on, and (b) straight into a pty with
//    write(); a reader thread drains the far end in both runs. Reported as
//    bytes per second, their ratio, and CPU seconds per megabyte.
// 2. Idle: the real door at its main menu with a caller on the pty; its CPU
//    time (from /proc/PID/stat) over the idle period.
// 3. Key round trip: the caller presses Enter at the menu; the time until the
//    redraw's first byte arrives.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_door.h"
#include "bench_support.h"
#include "mkbbs/bbs_generator.h"
#include "pc/machine.h"
#include "term/door_control.h"
#include "term/serial/serial_driver.h"
#include "term/serial/serial_port.h"
#include "term/terminal.h"

namespace {

using bench::SecondsSince;
using bench::ThreadCpuSeconds;

using bench::MakeRaw;
using bench::OpenWhenThere;
using bench::ReadUntil;

using Clock = std::chrono::steady_clock;

// One 255-character menu-like text with colour changes, as the door sends.
std::string SampleText() {
  std::string text;
  while (text.size() < 230) {
    text += "\x1b[0;1;35;40m[\x1b[0;1;33;40m D \x1b[0;1;35;40m]\x1b[0;1;36;40m  Select files\r\n";
  }
  text.resize(255);
  return text;
}

// Drains a descriptor until `expected` bytes came or it closes.
class Drain {
 public:
  Drain(int fd, size_t expected) : thread_([this, fd, expected] { Run(fd, expected); }) {}
  ~Drain() { Join(); }
  size_t received() const { return received_; }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  // When the last byte came (or the descriptor closed); valid after Join.
  Clock::time_point finished() const { return finished_; }

 private:
  void Run(int fd, size_t expected) {
    char buffer[65536];
    while (received_ < expected) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      received_ += static_cast<size_t>(n);
    }
    finished_ = Clock::now();
  }
  std::atomic<size_t> received_{0};
  Clock::time_point finished_;
  std::thread thread_;
};

struct Throughput {
  double seconds = 0;
  double cpuSeconds = 0;  // of the writing thread
  size_t bytes = 0;
};

Throughput DirectPty(size_t total, const std::string& text) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  MakeRaw(slave);
  Throughput result;
  {
    Drain drain(slave, total);
    auto start = Clock::now();
    double cpu = ThreadCpuSeconds();
    for (size_t sent = 0; sent < total;) {
      size_t length = std::min(text.size(), total - sent);
      ssize_t n = write(master, text.data(), length);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    drain.Join();
    // Until the far end had every byte: the writer may notice only later,
    // when its idle wait ends.
    result.seconds = std::chrono::duration<double>(drain.finished() - start).count();
    result.cpuSeconds = ThreadCpuSeconds() - cpu;
    result.bytes = drain.received();
  }
  close(slave);
  close(master);
  return result;
}

class BenchDoor final : public term::DoorControl {
 public:
  [[noreturn]] void AbortDoor(term::AbortReason reason) override {
    throw std::runtime_error("door aborted: " + std::to_string(term::ReasonNumber(reason)));
  }
  [[noreturn]] void CloseDoor(bool) override { throw std::runtime_error("door closed"); }
  bool TimeIsUp() override { return false; }
};

Throughput DoorPath(size_t total, const std::string& text, const std::filesystem::path& scratch) {
  std::string link = (scratch / "bench-com1").string();
  pc::MachineSetup setup;
  setup.config.serial.push_back({1, "pty " + link, pc::UartType::k16550A, {}, {}});
  setup.config.consoleMode = pc::ConsoleMode::kHeadless;
  pc::Machine machine(std::move(setup));
  serial::SerialDriver driver(machine);
  BenchDoor door;
  term::Terminal terminal(machine, door);

  // The port waits for its caller when it opens: the caller dials first.
  int callerFd = -1;
  std::thread dial([&] { callerFd = OpenWhenThere(link, 20); });
  std::unique_ptr<serial::SerialPort> port = serial::OpenPort(driver, 0, 38400);
  dial.join();
  if (!port || callerFd < 0) throw std::runtime_error("the door's port did not open");
  terminal.LocalMode = false;
  terminal.AnsiEnabled = true;
  terminal.SetPort(port.get());
  if (terminal.CreateLocalInterpreter() != 0) throw std::runtime_error("no ANSI interpreter");

  Throughput result;
  {
    Drain drain(callerFd, total);
    auto start = Clock::now();
    double cpu = ThreadCpuSeconds();
    for (size_t sent = 0; sent < total; sent += text.size()) {
      terminal.SendText(std::string_view(text).substr(0, std::min(text.size(), total - sent)));
    }
    port->DrainOutput(1092);
    while (!port->TransmitterEmpty() && drain.received() < total) machine.Idle();
    drain.Join();
    // Until the far end had every byte: the writer may notice only later,
    // when its idle wait ends.
    result.seconds = std::chrono::duration<double>(drain.finished() - start).count();
    result.cpuSeconds = ThreadCpuSeconds() - cpu;
    result.bytes = drain.received();
  }
  terminal.SetPort(nullptr);
  port->Close();
  close(callerFd);
  return result;
}

// --- the real door ---

double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) {
      stime = std::stoull(field);
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct DoorFigures {
  double idleCpuSeconds = -1;
  double idleSeconds = 0;
  std::vector<double> keyMilliseconds;
};

DoorFigures RealDoor(const std::filesystem::path& scratch, double idleSeconds, int keys) {
  std::string link = (scratch / "door-com1").string();
  mkbbs::BbsOptions options;
  options.serialBinding = "pty " + link;
  options.caller.connectSpeed = 38400;
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(scratch / "bbs", options);
  pid_t pid = bench::StartDoor(tree);
  DoorFigures figures;
  int fd = OpenWhenThere(link, 20);
  std::string seen;
  const std::string prompt = " ] >> ";
  if (fd >= 0 && ReadUntil(fd, seen, prompt, 20)) {
    double before = ProcessCpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
    figures.idleCpuSeconds = ProcessCpuSeconds(pid) - before;
    figures.idleSeconds = idleSeconds;
    for (int i = 0; i < keys; ++i) {
      seen.clear();
      auto start = Clock::now();
      if (write(fd, "\r", 1) != 1) break;
      if (!ReadUntil(fd, seen, "\f", 10)) break;
      figures.keyMilliseconds.push_back(SecondsSince(start) * 1000);
      ReadUntil(fd, seen, prompt, 10);
    }
    if (write(fd, "q", 1) != 1) {
    }
  }
  if (fd >= 0) close(fd);
  int status;
  for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return figures;
}

void Print(const char* name, const Throughput& t) {
  double megabytes = static_cast<double>(t.bytes) / (1024.0 * 1024.0);
  std::printf("%-34s %10zu bytes %8.3f s %12.0f bytes/s %8.4f CPU s/MB\n", name, t.bytes, t.seconds,
              t.bytes / t.seconds, t.cpuSeconds / megabytes);
}

}  // namespace

int main(int argc, char** argv) {
  double megabytes = 1;
  double idleSeconds = 10;
  int keys = 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--megabytes") megabytes = std::atof(argv[i + 1]);
    if (option == "--idle-seconds") idleSeconds = std::atof(argv[i + 1]);
    if (option == "--keys") keys = std::atoi(argv[i + 1]);
  }
  char pattern[] = "/tmp/line-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  std::filesystem::path scratch = pattern;
  auto total = static_cast<size_t>(megabytes * 1024 * 1024);
  std::string text = SampleText();
  int code = 0;
  try {
    Throughput direct = DirectPty(total, text);
    Throughput door = DoorPath(total, text, scratch);
    Print("direct write() to a pty", direct);
    Print("door SendText -> UART -> pty", door);
    double ratio = (door.bytes / door.seconds) / (direct.bytes / direct.seconds);
    std::printf("ratio door/direct (bytes per second): %.3f (required: at least 0.1)\n", ratio);
    if (door.bytes != total || direct.bytes != total) {
      std::printf("LOST BYTES: door %zu, direct %zu of %zu\n", door.bytes, direct.bytes, total);
      code = 1;
    }
    DoorFigures figures = RealDoor(scratch, idleSeconds, keys);
    if (figures.idleCpuSeconds < 0) {
      std::printf("the real door did not reach its menu\n");
      code = 1;
    } else {
      std::printf("idle at the main menu: %.3f CPU s in %.1f s = %.3f%% of a core\n",
                  figures.idleCpuSeconds, figures.idleSeconds,
                  100 * figures.idleCpuSeconds / figures.idleSeconds);
    }
    std::vector<double>& ms = figures.keyMilliseconds;
    if (!ms.empty()) {
      std::sort(ms.begin(), ms.end());
      std::printf("key -> redraw's first byte over %zu keys: median %.2f ms, max %.2f ms\n",
                  ms.size(), ms[ms.size() / 2], ms.back());
    }
  } catch (const std::exception& failure) {
    std::printf("line_bench: %s\n", failure.what());
    code = 1;
  }
  std::filesystem::remove_all(scratch);
  return code;
}
