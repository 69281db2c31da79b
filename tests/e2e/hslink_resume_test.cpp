// A download broken off by a hang-up at about half its size, and the next
// visit of the same caller with the caller tool's --resume: only the rest
// crosses the line, and the file the caller ends up with is whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "sim_machine.h"

namespace e2e {
namespace {

constexpr double kPatience = 30;
constexpr size_t kFileSize = 3 * 1024 * 1024;
const std::string kMainMenu = "Enter Command [ D U S V Q ]";

int ListenOnLoopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 1) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

// The wire between the caller and the door: it carries one call both ways,
// counts what the door sends, and hangs up once that reaches `cutAfter`
// bytes (0: never).
class CountingWire {
 public:
  CountingWire(int doorPort, size_t cutAfter) : listener_(ListenOnLoopback(port_)) {
    thread_ = std::thread([this, doorPort, cutAfter] { Carry(doorPort, cutAfter); });
  }
  ~CountingWire() {
    stop_ = true;
    thread_.join();
    if (listener_ >= 0) close(listener_);
  }
  int port() const { return port_; }
  size_t fromDoor() const { return fromDoor_; }

 private:
  void Carry(int doorPort, size_t cutAfter) {
    pollfd waiting{listener_, POLLIN, 0};
    while (!stop_ && poll(&waiting, 1, 100) <= 0) {
    }
    if (stop_) return;
    int caller = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    std::optional<CallerLine> door = CallerLine::ConnectTcp(doorPort, kPatience);
    if (caller < 0 || !door) {
      if (caller >= 0) close(caller);
      return;
    }
    char buffer[16384];
    bool open = true;
    while (open && !stop_) {
      pollfd fds[2] = {{caller, POLLIN, 0}, {door->fd(), POLLIN, 0}};
      if (poll(fds, 2, 100) <= 0) continue;
      for (int side = 0; side < 2 && open; ++side) {
        if (fds[side].revents == 0) continue;
        ssize_t n = read(fds[side].fd, buffer, sizeof buffer);
        if (n <= 0) {
          open = false;
          break;
        }
        if (side == 1) fromDoor_ += static_cast<size_t>(n);
        open = WriteAll(fds[1 - side].fd, buffer, static_cast<size_t>(n));
      }
      if (cutAfter > 0 && fromDoor_ >= cutAfter) open = false;
    }
    close(caller);
  }

  static bool WriteAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
      ssize_t n = write(fd, bytes, size);
      if (n <= 0) return false;
      bytes += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  int port_ = -1;
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> fromDoor_{0};
  std::thread thread_;
};

class HslinkResume : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"sz", "rz"}) {
      if (!HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
    }
    mkbbs::BbsOptions options = e2e::SampleBbsOptions();
    options.caller.connectSpeed = 38400;
    options.caller.ansiGraphics = false;
    options.transferProgram = std::filesystem::path(HSLINK_BINARY);
    options.events = {mkbbs::EventFields{}};
    options.caller.maxDownloadBytesPerDay = 50000000;
    options.serialBinding = "tcp-listen 127.0.0.1:1";
    tree_ = mkbbs::GenerateBbsDirectory(directory_.path() / "bbs", options);
    for (const mkbbs::GeneratedArea& area : tree_.areas) {
      for (const mkbbs::GeneratedFile& file : area.files) {
        bool open =
            area.fields.accessLevel <= options.caller.securityLevel && !area.fields.exactLevel;
        if (open && file.size > 0 && download_.empty()) {
          download_ = file.name;
          source_ = tree_.HostPath(area.directory + file.name);
        }
      }
    }
    ASSERT_FALSE(download_.empty());
    std::mt19937 random(11);
    std::string content(kFileSize, '\0');
    for (char& byte : content) byte = static_cast<char>(random());
    std::ofstream(source_, std::ios::binary | std::ios::trunc) << content;
    std::filesystem::create_directories(Received());
  }

  // One visit: the caller queues the file and starts the transfer; the wire
  // hangs up after `cutAfter` bytes from the door, or the visit ends as usual.
  // The bytes the door sent.
  size_t Visit(const std::string& name, size_t cutAfter, bool resume) {
    int doorPort = FreeLoopbackPort();
    std::string machine = ReadHostFile(tree_.machineFile);
    machine = machine.substr(0, machine.find("[serial]")) +
              "[serial]\nCOM1 = tcp-listen 127.0.0.1:" + std::to_string(doorPort) + "\n";
    std::ofstream(tree_.machineFile, std::ios::trunc) << machine;
    ChildProcess door({TANDREL_BINARY, tree_.DoorArguments()},
                      {"TANDREL_MACHINE=" + tree_.machineFile.string()},
                      directory_.path() / (name + "-door.txt"));
    CountingWire wire(doorPort, cutAfter);
    std::vector<std::string> arguments = {"127.0.0.1:" + std::to_string(wire.port()), "--wait",
                                          "20", "--download-dir", Received().string()};
    if (resume) arguments.push_back("--resume");
    CallerTool caller(arguments, directory_.path() / (name + "-caller.txt"), kPatience);
    auto step = [&](const std::string& shown, const std::string& keys) {
      EXPECT_TRUE(caller.WaitFor(shown)) << name << ": " << shown << "\n" << caller.shown();
      caller.Keys(keys);
    };
    step(kMainMenu, "d");
    step("Enter Command", "a");
    step("File to download?", download_ + "\r");
    step("File to download?", "\r");
    step("Enter Command", "s");
    step("to start transfer? ", "\r");
    if (cutAfter == 0) {
      step("Press any key to continue....", " ");
      step(kMainMenu, "q");
    }
    std::string logs = ReadHostFile(directory_.path() / (name + "-caller.txt")) + "\ndoor:\n" +
                       ReadHostFile(directory_.path() / (name + "-door.txt"));
    EXPECT_TRUE(caller.WaitExit(kPatience).has_value()) << name << "\n" << logs;
    EXPECT_TRUE(door.WaitExit(kPatience).has_value()) << name << "\n" << logs;
    return wire.fromDoor();
  }

  std::filesystem::path Received() const { return directory_.path() / "received"; }

  sim::TempDirectory directory_;
  mkbbs::BbsTree tree_;
  std::string download_;
  std::filesystem::path source_;
};

TEST_F(HslinkResume, ASecondVisitReceivesOnlyTheRestOfABrokenDownload) {
  // What the wire carried beyond the caller's file when it broke (ZMODEM's
  // escapes, the bytes still on their way) leaves the caller about half.
  Visit("broken", kFileSize * 6 / 10, false);
  std::filesystem::path held = Received() / download_;
  ASSERT_TRUE(std::filesystem::exists(held))
      << ReadHostFile(directory_.path() / "broken-caller.txt") << "\ndoor:\n"
      << ReadHostFile(directory_.path() / "broken-door.txt");
  // How much the caller's receiver had written when the wire was cut depends
  // on how busy the machine is; the rest is what the second visit may carry.
  size_t part = std::filesystem::file_size(held);
  EXPECT_GT(part, kFileSize / 10);
  EXPECT_LT(part, kFileSize * 6 / 10);

  size_t carried = Visit("resumed", 0, true);
  EXPECT_LT(carried, kFileSize - part + kFileSize / 10);
  std::string received = ReadHostFile(held);
  std::string sent = ReadHostFile(source_);
  auto [differs, unused] =
      std::mismatch(received.begin(), received.end(), sent.begin(), sent.end());
  EXPECT_TRUE(received == sent) << "the resumed file is not whole: the part held " << part
                                << " bytes, the file differs from byte "
                                << (differs - received.begin());
}

}  // namespace
}  // namespace e2e
