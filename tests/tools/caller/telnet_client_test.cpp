/*
 * Runs the caller's telnet layer between two descriptors: the test plays the door on one end of a
 * socket pair and the terminal on the descriptor SpeakTelnet returns.
 */
#include "caller/telnet_client.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace caller {
namespace {

// Gathers up to `count` bytes, or fewer if two seconds pass without data or the line closes, so a
// missing answer fails the test instead of hanging it.
std::string ReadSome(int fd, size_t count) {
  std::string got;
  while (got.size() < count) {
    pollfd one{fd, POLLIN, 0};
    if (poll(&one, 1, 2000) <= 0) break;
    char buffer[256];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

// The door's end of the line speaks telnet; the terminal and the ZMODEM
// programs behind the caller see plain bytes.
TEST(CallerTelnet, AnswersTheDoorsOffersAndCarriesPlainBytesBothWays) {
  int line[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, line), 0);
  int plain = SpeakTelnet(line[1]);
  ASSERT_GE(plain, 0);
  int door = line[0];

  const std::string offers = "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03\xFF\xFD\x18";
  ASSERT_EQ(write(door, offers.data(), offers.size()), static_cast<ssize_t>(offers.size()));
  // A doubled FFh stands for one data byte. The literal is split because \"b\" would otherwise be
  // read as another hex digit.
  ASSERT_EQ(write(door,
                  "a\xFF\xFF"
                  "b",
                  4),
            4);
  EXPECT_EQ(ReadSome(plain, 3),
            "a\xFF"
            "b");
  EXPECT_EQ(ReadSome(door, 12), "\xFF\xFD\x01\xFF\xFD\x03\xFF\xFB\x03\xFF\xFC\x18")
      << "DO ECHO, DO SGA, WILL SGA, and WONT for what a caller does not do";

  ASSERT_EQ(write(plain, "\xFFx\r", 3), 3);
  EXPECT_EQ(ReadSome(door, 4), "\xFF\xFFx\r");
  close(plain);
  EXPECT_EQ(ReadSome(door, 1), "") << "the door sees the line close";
  close(door);
}

}  // namespace
}  // namespace caller
