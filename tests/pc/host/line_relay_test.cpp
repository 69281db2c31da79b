#include "pc/host/line_relay.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <string>

#include "line_test_support.h"
#include "pc/host/line_binding.h"

namespace pc::host {
namespace {

// Sends `bytes` into one end and pumps the relay until the other has
// `expected` bytes, or nothing has moved for a while.
std::string Pass(LineRelay& relay, int from, const std::string& bytes, int to, size_t expected) {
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

TEST(LineRelay, AProgramOnATelnetLineTradesExactBytesThroughTheProtocol) {
  int line[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, line), 0);
  std::string error;
  auto binding = MakeLineBinding("fd " + std::to_string(line[0]) + " telnet", error, 0, true);
  ASSERT_NE(binding, nullptr) << error;
  int caller = line[1];
  binding->Service();
  ReadFrom(caller, 15);  // the offers
  // The caller agrees to binary both ways, as a ZMODEM-capable client does.
  std::string agree(
      "\xFF\xFD\x00\xFF\xFB\x00"
      "keft",
      10);
  ASSERT_EQ(write(caller, agree.data(), agree.size()), 10);
  // The door takes one key; the rest it read is the program's.
  std::optional<ReceivedByte> key;
  ServiceUntil(*binding, [&] { return (key = binding->Receive()).has_value(); });
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->value, 'k');

  auto relay = LineRelay::For(*binding->OutputStream());
  ASSERT_NE(relay, nullptr);
  int program = relay->programDescriptor();
  const uint8_t held[] = {'K'};  // still in the UART when the program started
  relay->HandToProgramFirst(held);
  EXPECT_EQ(Pass(*relay, caller, "", program, 4), "Keft");

  std::string every;
  for (int i = 0; i < 256; ++i) every += static_cast<char>(i);
  std::mt19937 random(7);
  std::string noise;
  for (int i = 0; i < 20000; ++i) noise += static_cast<char>(random() & 0xFF);
  std::string nasty = std::string("\xFF\xFF\r\0\r\n\xFF", 7);
  for (const std::string& data : {every, noise, nasty, std::string(5000, '\xFF')}) {
    // The door's bytes had no charset translation: a transfer is binary.
    EXPECT_EQ(Pass(*relay, program, data, caller, Doubled(data).size()), Doubled(data));
    EXPECT_EQ(Pass(*relay, caller, Doubled(data), program, data.size()), data);
  }
  close(caller);
  Pass(*relay, caller, "", program, 1);
  EXPECT_TRUE(relay->callerGone());
  char byte;
  EXPECT_EQ(read(program, &byte, 1), 0) << "the program sees its input end";
}

TEST(LineRelay, ALineWithoutAProtocolIsHandedOverAsItIs) {
  int line[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, line), 0);
  std::string error;
  for (bool utf8 : {false, true}) {
    auto binding = MakeLineBinding("fd " + std::to_string(dup(line[0])), error, 0, utf8);
    ASSERT_NE(binding, nullptr) << error;
    EXPECT_EQ(LineRelay::For(*binding->OutputStream()), nullptr) << utf8;
  }
  close(line[0]);
  close(line[1]);
}

}  // namespace
}  // namespace pc::host
