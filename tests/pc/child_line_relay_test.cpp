#include "pc/child_line_relay.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

}  // namespace
}  // namespace pc
