// layer_listing_bench [--runs N] [--lines N] [--only raw|telnet|utf-8]
//
// A long area listing (100,000 lines by default) shown non-stop with
// ShowAreaListing to a caller on a loopback TCP line, three ways in each
// run, the order rotating from run to run:
//   raw     tcp-listen, the bytes untouched (the baseline);
//   telnet  telnet-listen, the caller answering the offers as a telnet
//           client does and taking the commands out of what it reads;
//   utf-8   tcp-listen with the line's character set utf-8.
// Timed from the call until the caller has the closing "Press any key";
// the ratios are raw-time / layered-time of the same run (1.0: the layer
// costs nothing; 0.9: it takes about 11 % longer). The door thread's CPU
// time is shown beside each. --only shows the listing on one kind of line
// alone, for a profiler or an instruction count of that line's path.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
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
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bbs/area_listing.h"
#include "bench_services.h"
#include "bench_support.h"
#include "pc/host/line_telnet.h"
#include "pc/machine.h"
#include "queues/file_lists.h"
#include "queues/queue_floor.h"
#include "run/door_state.h"
#include "run/floor_commands.h"
#include "term/serial/serial_driver.h"
#include "term/serial/serial_port.h"

namespace {

using bench::BenchDoor;
using bench::DialLoopback;
using bench::FreeLoopbackPort;
using bench::ListingText;
using bench::Series;
using bench::ThreadCpuSeconds;

using Clock = std::chrono::steady_clock;

enum class Line { kRaw, kTelnet, kUtf8 };

// Connects to the door's listening line once it listens; -1 after `seconds`.

// The caller's end: reads everything (through a telnet client's layer on a
// telnet line), answers the MORE prompt with N and the closing
// "Press any key" with a blank; stops at the closing text.
class Caller {
 public:
  Caller(int fd, bool telnet) : fd_(fd), telnet_(telnet), thread_([this] { Run(); }) {}
  ~Caller() {
    if (thread_.joinable()) thread_.join();
  }
  void Join() { thread_.join(); }
  Clock::time_point finished() const { return finished_; }
  size_t received() const { return received_; }

 private:
  void Send(const uint8_t* bytes, size_t size) {
    while (size > 0) {
      ssize_t n = send(fd_, bytes, size, MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes += n;
      size -= static_cast<size_t>(n);
    }
  }
  void Key(uint8_t key) {
    pc::host::LineBytes out;
    if (telnet_) {
      client_.ToCaller(key, out);
    } else {
      out.push_back(key);
    }
    Send(out.data(), out.size());
  }
  void Run() {
    pc::host::LineBytes plain, reply;
    if (telnet_) {
      client_.Begin(reply);
      Send(reply.data(), reply.size());
    }
    std::string tail;
    uint8_t buffer[65536];
    bool answeredMore = false;
    for (;;) {
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      received_ += static_cast<size_t>(n);
      std::span<const uint8_t> got(buffer, static_cast<size_t>(n));
      if (telnet_) {
        plain.clear();
        reply.clear();
        client_.FromCaller(got, plain, reply);
        Send(reply.data(), reply.size());
        got = plain;
      }
      tail.append(reinterpret_cast<const char*>(got.data()), got.size());
      if (!answeredMore && tail.find("continue?") != std::string::npos) {
        answeredMore = true;
        Key('N');
      }
      if (tail.find("Press any key") != std::string::npos) {
        finished_ = Clock::now();
        Key(' ');
        return;
      }
      if (tail.size() > 64) tail.erase(0, tail.size() - 64);
    }
    finished_ = Clock::now();
  }
  int fd_;
  bool telnet_;
  pc::host::TelnetLayer client_{pc::host::TelnetLayer::Side::kCaller};
  std::atomic<size_t> received_{0};
  Clock::time_point finished_;
  std::thread thread_;
};

struct Shown {
  double seconds = 0;
  double cpuSeconds = 0;  // of the door's thread
  size_t bytes = 0;       // on the wire, as the caller read them
};

Shown DoorShows(const std::filesystem::path& root, Line line) {
  int port = FreeLoopbackPort();
  if (port <= 0) throw std::runtime_error("no free port");
  std::string address = "127.0.0.1:" + std::to_string(port);
  pc::MachineSetup setup;
  setup.config.drives['C'] = root.string();
  pc::SerialPortSetup serial;
  serial.binding = (line == Line::kTelnet ? "telnet-listen " : "tcp-listen ") + address;
  if (line == Line::kUtf8) serial.charset = pc::LineCharset::kUtf8;
  setup.config.serial.push_back(serial);
  setup.config.consoleMode = pc::ConsoleMode::kHeadless;
  pc::Machine machine(std::move(setup));
  serial::SerialDriver driver(machine);
  BenchDoor door;
  run::DoorState state(machine, door);
  bbs::FileArea& area = state.fileAreas->areas[0];
  area.directory = format::HeapString::Store(*state.heap, "C:\\AREA\\");
  area.accessible = true;
  state.fileAreas->areaCount = 1;
  state.CallerRecord.firstName = "JOHN";

  int callerFd = -1;
  std::thread dial([&] { callerFd = DialLoopback(port, 20); });
  std::unique_ptr<serial::SerialPort> serialPort = serial::OpenPort(driver, 0, 38400);
  dial.join();
  if (!serialPort || callerFd < 0) throw std::runtime_error("the door's port did not open");
  state.terminal.LocalMode = false;
  state.terminal.AnsiEnabled = true;
  state.terminal.SetPort(serialPort.get());
  if (state.terminal.CreateLocalInterpreter() != 0) throw std::runtime_error("no interpreter");
  queues::QueueFloor floor(state, machine, door);
  state.TimeLeftTimer.StartSeconds(machine.clock().Ticks(), 3600);

  Shown shown;
  {
    Caller caller(callerFd, line == Line::kTelnet);
    auto start = Clock::now();
    double cpuStart = ThreadCpuSeconds();
    queues::ShowAreaListing(floor, 1);
    shown.cpuSeconds = ThreadCpuSeconds() - cpuStart;
    caller.Join();
    shown.seconds = std::chrono::duration<double>(caller.finished() - start).count();
    shown.bytes = caller.received();
  }
  state.terminal.SetPort(nullptr);
  serialPort->Close();
  close(callerFd);
  return shown;
}

struct Column {
  const char* name;
  Series seconds, cpu, ratio;
  size_t bytes = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  int lines = 100000;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--lines" && i + 1 < argc) {
      lines = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: layer_listing_bench [--runs N] [--lines N] [--only raw|telnet|utf-8]\n");
      return 2;
    }
  }
  char pattern[] = "/tmp/layer_listing_bench.XXXXXX";
  std::filesystem::path root = mkdtemp(pattern);
  std::string listing = ListingText(lines);
  std::filesystem::create_directories(root / "AREA");
  std::ofstream(root / "AREA" / "SFFILES.BBS", std::ios::binary) << listing;

  Column columns[] = {{"raw", {}, {}, {}}, {"telnet", {}, {}, {}}, {"utf-8", {}, {}, {}}};
  const Line kinds[] = {Line::kRaw, Line::kTelnet, Line::kUtf8};
  int status = 0;
  try {
    for (int which = 0; which < 3 && !only.empty(); ++which) {
      if (only != columns[which].name) continue;
      for (int run = 0; run < runs; ++run) {
        Shown shown = DoorShows(root, kinds[which]);
        std::printf("%s: %.3f s (%.3f CPU s)\n", only.c_str(), shown.seconds, shown.cpuSeconds);
      }
    }
    for (int run = 0; run < runs && only.empty(); ++run) {
      Shown shown[3];
      // Each run starts with another line, so that none always meets a
      // warmer or a busier machine.
      for (int k = 0; k < 3; ++k) {
        int which = (run + k) % 3;
        shown[which] = DoorShows(root, kinds[which]);
      }
      std::printf("run %d:", run + 1);
      for (int which = 0; which < 3; ++which) {
        Column& column = columns[which];
        column.seconds.Add(shown[which].seconds);
        column.cpu.Add(shown[which].cpuSeconds);
        column.ratio.Add(shown[0].seconds / shown[which].seconds);
        column.bytes = shown[which].bytes;
        std::printf(" %s %.3f s (%.3f CPU s, ratio %.3f);", column.name, shown[which].seconds,
                    shown[which].cpuSeconds, shown[0].seconds / shown[which].seconds);
      }
      std::printf("\n");
      std::fflush(stdout);
    }
    for (const Column& column : columns) {
      if (column.seconds.values.empty()) break;
      if (&column == columns) {
        std::printf("\n%d lines (%zu bytes of listing), %d runs, min / median / max:\n", lines,
                    listing.size(), runs);
      }
      std::printf("  %-6s %s s, door thread %s CPU s, %zu bytes on the wire, ratio raw/%s %s\n",
                  column.name, column.seconds.Text("%.3f").c_str(), column.cpu.Text("%.3f").c_str(),
                  column.bytes, column.name, column.ratio.Text("%.3f").c_str());
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "layer_listing_bench: %s\n", failure.what());
    status = 1;
  }
  std::filesystem::remove_all(root);
  return status;
}
