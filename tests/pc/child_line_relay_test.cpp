#include "pc/child_line_relay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <random>
#include <string>

#include "pc/host/line_binding.h"
#include "pc/host/line_test_support.h"

namespace pc {
namespace {

using host::ReadFrom;
using host::ServiceUntil;

// Sends `bytes` into one end and pumps the relay until the other has
// `expected` bytes, or nothing has moved for a while.
std::string Pass(ChildLineRelay& relay, int from, const std::string& bytes, int to,
                 size_t expected) {
  std::string got;
  size_t sent = 0;
  for (int pass = 0, idle = 0; pass < 20000 && idle < 200 && got.size() < expected; ++pass) {
    if (sent < bytes.size()) {
      ssize_t n = send(from, bytes.data() + sent, std::min<size_t>(1000, bytes.size() - sent),
                       MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) sent += static_cast<size_t>(n);
    }
    std::vector<pollfd> fds;
    relay.AddPollDescriptors(fds);
    fds.push_back({to, POLLIN, 0});
    if (poll(fds.data(), fds.size(), 10) <= 0) ++idle;
    relay.Pump();
    char buffer[4096];
    ssize_t n = recv(to, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

std::string Doubled(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    out += c;
    if (c == '\xFF') out += c;
  }
  return out;
}

// What a transfer carries: every byte value, noise, and the sequences a
// telnet line treats specially.
std::vector<std::string> TransferSamples() {
  std::string every;
  for (int i = 0; i < 256; ++i) every += static_cast<char>(i);
  std::mt19937 random(7);
  std::string noise;
  for (int i = 0; i < 20000; ++i) noise += static_cast<char>(random() & 0xFF);
  std::string nasty("\xFF\xFF\r\0\r\n\xFF\r", 8);
  return {every, noise, nasty, std::string(5000, '\xFF')};
}

struct Line {
  std::unique_ptr<host::LineBinding> binding;
  int caller = -1;
};

Line OpenLine(const std::string& suffix, bool utf8) {
  int ends[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  std::string error;
  Line line;
  line.binding = host::MakeLineBinding("fd " + std::to_string(ends[0]) + suffix, error, 0, utf8);
  EXPECT_NE(line.binding, nullptr) << error;
  line.caller = ends[1];
  return line;
}

TEST(ChildLineRelay, AProgramOnATelnetLineTradesExactBytesThroughTheProtocol) {
  Line line = OpenLine(" telnet", true);
  host::LineBinding& binding = *line.binding;
  binding.Service();
  ReadFrom(line.caller, 15);  // the offers
  // The caller agrees to binary both ways, as a ZMODEM-capable client does.
  std::string agree(
      "\xFF\xFD\x00\xFF\xFB\x00"
      "keft",
      10);
  ASSERT_EQ(write(line.caller, agree.data(), agree.size()), 10);
  std::optional<host::ReceivedByte> key;
  ServiceUntil(binding, [&] { return (key = binding.Receive()).has_value(); });
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->value, 'k');

  {
    ChildLineRelay relay(binding, "K");  // still in the UART when the program started
    ASSERT_TRUE(relay.Open());
    int program = relay.childDescriptor();
    EXPECT_EQ(Pass(relay, line.caller, "", program, 4), "Keft");
    for (const std::string& data : TransferSamples()) {
      // No charset translation either way: a transfer is binary.
      EXPECT_EQ(Pass(relay, program, data, line.caller, Doubled(data).size()), Doubled(data));
      EXPECT_EQ(Pass(relay, line.caller, Doubled(data), program, data.size()), data);
    }
    // A negotiation in the middle of a transfer is answered, never passed on.
    std::string midway(
        "ab\xFF\xFB\x01"
        "cd",
        7);
    EXPECT_EQ(Pass(relay, line.caller, midway, program, 4), "abcd");
    EXPECT_EQ(ReadFrom(line.caller, 3), std::string("\xFF\xFE\x01", 3));
    relay.Finish(100);
  }
  // The door's own bytes are translated again once the program has ended.
  ASSERT_TRUE(binding.Transmit(0xC9));
  binding.FlushHeldOutput(100);
  EXPECT_EQ(ReadFrom(line.caller, 3), "\u2554");

  ChildLineRelay relay(binding, "");
  ASSERT_TRUE(relay.Open());
  int program = relay.childDescriptor();
  close(line.caller);
  Pass(relay, program, "", program, 1);
  EXPECT_TRUE(relay.callerGone());
  relay.CloseChildEnd();
}

TEST(ChildLineRelay, ARawOrUtf8LinePassesTheProgramsBytesUntouched) {
  for (bool utf8 : {false, true}) {
    Line line = OpenLine("", utf8);
    ChildLineRelay relay(*line.binding, "");
    ASSERT_TRUE(relay.Open());
    int program = relay.childDescriptor();
    for (const std::string& data : TransferSamples()) {
      EXPECT_EQ(Pass(relay, program, data, line.caller, data.size()), data) << utf8;
      EXPECT_EQ(Pass(relay, line.caller, data, program, data.size()), data) << utf8;
    }
    relay.Finish(100);
    close(line.caller);
  }
}

// A line whose caller's program takes every byte the moment the line is
// looked at, with a program on the relay's other end that reads and writes
// between any two looks: as a pseudo-terminal's reader and a transfer
// program run beside the door. The line holds a few KB, as a
// pseudo-terminal does (not a multiple of the relay's reads: a
// pseudo-terminal's room is never that regular), and input it has read shows
// on no descriptor.
class EagerLine final : public host::LineBinding {
 public:
  static constexpr size_t kRoom = 3000;

  explicit EagerLine(std::string fromCaller) : fromCaller_(std::move(fromCaller)) {
    EXPECT_EQ(pipe2(idle_, O_CLOEXEC | O_NONBLOCK), 0);
  }
  ~EagerLine() override {
    close(idle_[0]);
    close(idle_[1]);
  }

  void Service() override {
    toCaller += held_;
    held_.clear();
    if (betweenLooks) betweenLooks();
  }
  std::optional<host::ReceivedByte> Receive() override {
    if (taken == fromCaller_.size()) return std::nullopt;
    return host::ReceivedByte{static_cast<uint8_t>(fromCaller_[taken++]), 0};
  }
  host::ModemInputs Inputs() const override { return {true, true, false, true}; }
  void SetOutputs(bool, bool) override {}
  // Room for output shows as an empty pipe's write end; the caller's next
  // bytes would come on its read end, which stays quiet.
  void AddPollDescriptors(std::vector<pollfd>& fds, bool wantInput) override {
    if (!held_.empty()) fds.push_back({idle_[1], POLLOUT, 0});
    if (wantInput && taken == fromCaller_.size()) fds.push_back({idle_[0], POLLIN, 0});
  }
  bool InputLeft() const { return taken < fromCaller_.size(); }

  std::function<void()> betweenLooks;
  std::string toCaller;
  size_t taken = 0;

 protected:
  bool TransmitUnstreamed(uint8_t value) override {
    if (held_.size() >= kRoom) return false;
    held_ += static_cast<char>(value);
    return true;
  }

 private:
  std::string fromCaller_;
  std::string held_;
  int idle_[2] = {-1, -1};
};

size_t Unread(int fd) {
  int waiting = 0;
  return ioctl(fd, FIONREAD, &waiting) == 0 ? static_cast<size_t>(waiting) : 0;
}

// The door sleeps in the relay's wait between pumps: a pump that leaves
// bytes the relay could move must say so, or leave a descriptor that wakes
// the wait. A relay that sends the line's held bytes after its last move
// strands what it still has for the caller (the line has room, and says
// nothing), and one that stops its passes with input the line has already
// read strands that; either sleeps out the wait's timeout, again and again
// over a transfer.
TEST(ChildLineRelay, NeverWaitsWhileItHoldsBytesThatCouldMove) {
  std::mt19937 random(11);
  auto bytes = [&random](size_t count) {
    std::string out(count, '\0');
    for (char& c : out) c = static_cast<char>(random() & 0xFF);
    return out;
  };
  // A download, an upload, and both at once (a window of acknowledgements
  // beside the data).
  // More than one pump moves: a pump stops after a number of passes.
  const size_t kLots = 6 << 20;
  const std::pair<size_t, size_t> kCases[] = {{kLots, 0}, {0, kLots}, {kLots, kLots}};
  for (auto [programBytes, callerBytes] : kCases) {
    SCOPED_TRACE(std::to_string(programBytes) + " down, " + std::to_string(callerBytes) + " up");
    const std::string fromProgram = bytes(programBytes);
    const std::string fromCaller = bytes(callerBytes);
    EagerLine line(fromCaller);
    ChildLineRelay relay(line, "");
    ASSERT_TRUE(relay.Open());
    int program = relay.childDescriptor();
    ASSERT_EQ(fcntl(program, F_SETFL, O_NONBLOCK), 0);
    size_t programSent = 0;
    std::string programGot;
    line.betweenLooks = [&] {
      char buffer[65536];
      for (ssize_t n; (n = recv(program, buffer, sizeof buffer, 0)) > 0;) {
        programGot.append(buffer, static_cast<size_t>(n));
      }
      while (programSent < fromProgram.size()) {
        ssize_t n = send(program, fromProgram.data() + programSent,
                         std::min<size_t>(65536, fromProgram.size() - programSent), MSG_NOSIGNAL);
        if (n <= 0) break;
        programSent += static_cast<size_t>(n);
      }
    };
    int stranded = 0;
    for (int round = 0; round < 100000; ++round) {
      bool busy = relay.Pump();
      bool forCaller = line.toCaller.size() < programSent;
      // Taken from the line, and neither in the socket nor with the program.
      bool heldForProgram = line.taken > programGot.size() + Unread(program);
      bool forProgram = line.InputLeft() && !heldForProgram;
      if (!busy && (forCaller || forProgram)) {
        std::vector<pollfd> fds;
        relay.AddPollDescriptors(fds);
        if (poll(fds.data(), fds.size(), 0) == 0) ++stranded;
      }
      if (line.toCaller.size() == fromProgram.size() && programGot.size() == fromCaller.size()) {
        break;
      }
      line.betweenLooks();
    }
    EXPECT_EQ(stranded, 0);
    EXPECT_TRUE(line.toCaller == fromProgram)
        << line.toCaller.size() << " of " << fromProgram.size();
    EXPECT_TRUE(programGot == fromCaller) << programGot.size() << " of " << fromCaller.size();
    relay.Finish(100);
  }
}

}  // namespace
}  // namespace pc
