/*
 * Builds lines from their binding text, or a TtyLine directly, and follows the carrier,
 * Inputs().dcd, as calls begin and end. The far ends are real descriptors held by the test: a
 * socket pair, a loopback listener and a pseudo-terminal. Bytes go through the line on one side
 * and plain descriptor reads and writes on the other.
 */
#include "pc/host/line_binding.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "line_test_support.h"
#include "pc/host/line_tty.h"

namespace pc::host {
namespace {

TEST(MakeLineBinding, RefusesWhatItCannotBindAndSaysWhy) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {{"tty /nonexistent/ttyS9", "cannot open"},
               {"fd 987", "not open"},
               {"fd x1", "bad descriptor"},
               {"tcp-listen nohostport", "HOST:PORT"},
               {"modem COM1", "unknown line binding"},
               {"pty", "needs an argument"}};
  // error is new for each case, so a message left by an earlier one can't match.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(MakeLineBinding(c.text, error), nullptr) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
  }
  // An empty text is no error: it gives a line object whose carrier is down.
  std::string error;
  auto none = MakeLineBinding("", error);
  ASSERT_NE(none, nullptr);
  EXPECT_FALSE(none->Inputs().dcd);
}

TEST(InheritedSocketLine, CarriesTheCallUntilEitherSideEndsIt) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  std::string error;
  auto line = MakeLineBinding("fd " + std::to_string(pair[0]), error);
  ASSERT_NE(line, nullptr) << error;
  EXPECT_TRUE(line->Inputs().dcd);
  ASSERT_EQ(write(pair[1], "k", 1), 1);
  EXPECT_EQ(ReceiveBytes(*line, 1), "k");

  line->SetOutputs(false, false);  // hang up
  EXPECT_FALSE(line->Inputs().dcd);
  EXPECT_EQ(ReadFrom(pair[1], 1), "") << "the BBS side sees the close";
  close(pair[1]);
}

// Writing to a socket whose peer has closed raises SIGPIPE by default, which would end the whole
// test program. The line has to turn that into a lost carrier instead.
TEST(InheritedSocketLine, PeerClosingIsCarrierLossNotASignal) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  std::string error;
  auto line = MakeLineBinding("fd " + std::to_string(pair[0]), error);
  ASSERT_NE(line, nullptr) << error;
  close(pair[1]);
  for (int i = 0; i < 10; ++i) line->Transmit('x');
  EXPECT_TRUE(ServiceUntil(*line, [&] { return !line->Inputs().dcd; }));
}

TEST(TcpConnectLine, OpeningThePortDialsOut) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still 0, so the kernel picks a free port and getsockname reads it back for the
  // binding text. listen has to come before the outputs are raised: the connect then completes
  // from the backlog, and the same thread can call accept afterwards.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t size = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  std::string error;
  auto line =
      MakeLineBinding("tcp 127.0.0.1:" + std::to_string(ntohs(address.sin_port)), error, 2000);
  ASSERT_NE(line, nullptr) << error;
  EXPECT_FALSE(line->Inputs().dcd) << "no call before the port opens";
  line->SetOutputs(true, true);
  EXPECT_TRUE(line->Inputs().dcd);
  int far = accept(listener, nullptr, nullptr);
  ASSERT_GE(far, 0);
  line->Transmit('!');
  line->Service();
  EXPECT_EQ(ReadFrom(far, 1), "!");
  close(far);
  close(listener);
}

// Terminal modes belong to the device and not to a descriptor, so watcher, a second opening of the
// slave, sees what the line sets and can still read the modes once the line is gone.
class TtyLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    slave = ptsname(master);
    watcher = open(slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(watcher, 0);
    tcgetattr(watcher, &original);
  }
  void TearDown() override {
    close(watcher);
    close(master);
  }
  int master = -1;
  int watcher = -1;
  std::string slave;
  termios original{};
};

TEST_F(TtyLineTest, RawModeAndFrameFollowTheUartAndAreRestoredAtTheEnd) {
  {
    TtyLine line;
    std::string error;
    ASSERT_TRUE(line.OpenDevice(slave, error)) << error;
    termios modes;
    tcgetattr(watcher, &modes);
    EXPECT_EQ(modes.c_lflag & (ICANON | ECHO), 0u);

    line.SetLine({2400, 7, 'O', 2});
    tcgetattr(watcher, &modes);
    EXPECT_EQ(cfgetospeed(&modes), static_cast<speed_t>(B2400));
    // A pseudo-terminal forces 8 bits without parity; speed and stop bits it keeps.
    EXPECT_EQ(modes.c_cflag & CSTOPB, static_cast<tcflag_t>(CSTOPB));

    EXPECT_TRUE(line.Inputs().dcd) << "a device without modem lines has carrier while open";
    // In the usual modes 03h, Ctrl-C, would raise SIGINT and 11h, Ctrl-Q, would be taken as flow
    // control; both must arrive as data.
    ASSERT_EQ(write(master, "\x03\x11", 2), 2);
    EXPECT_EQ(ReceiveBytes(line, 2), "\x03\x11") << "raw: no signals, no flow characters";
  }
  // The block above has ended, so line is already destroyed when the modes are read again.
  termios after;
  tcgetattr(watcher, &after);
  EXPECT_EQ(after.c_lflag, original.c_lflag);
  EXPECT_EQ(after.c_cflag, original.c_cflag);
}

}  // namespace
}  // namespace pc::host
