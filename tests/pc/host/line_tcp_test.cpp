/*
 * Tests a TcpListenLine over real loopback connections, with ConnectTo playing the caller. Each
 * line listens on a port the system picks, so tests ask boundPort() where to call. Raising DTR
 * through SetOutputs lets a call be answered, carrier lasts as long as the connection, and
 * dropping DTR ends it.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "line_test_support.h"
#include "pc/host/line_tcp_listen.h"

namespace pc::host {
namespace {

// Returns the connected socket, or -1 when the connection fails. The kernel completes a connection
// as soon as the port is listening, so this can succeed before the line has accepted the call.
int ConnectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

class TcpListenLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(line.Listen(error)) << error;
    ASSERT_GT(line.boundPort(), 0);
  }
  // Port 0 asks the system for a free one, so tests running side by side don't collide. The second
  // value limits how long a raised DTR waits for a caller.
  TcpListenLine line{{"127.0.0.1", "0"}, 2000};
};

TEST_F(TcpListenLineTest, AnswersOneCallerWhoseLeavingIsCarrierLoss) {
  int caller = ConnectTo(line.boundPort());
  ASSERT_GE(caller, 0);
  line.SetOutputs(true, true);
  // The caller was already queued at the listening socket, so SetOutputs alone must bring carrier
  // up, with no Service pass.
  ASSERT_TRUE(line.Inputs().dcd);
  ASSERT_EQ(send(caller, "ATDT", 4, 0), 4);
  EXPECT_EQ(ReceiveBytes(line, 4), "ATDT");
  for (char c : std::string("CONNECT")) line.Transmit(static_cast<uint8_t>(c));
  line.Service();
  EXPECT_EQ(ReadFrom(caller, 7), "CONNECT");

  close(caller);
  EXPECT_TRUE(ServiceUntil(line, [&] { return !line.Inputs().dcd; }));
  // Writing after the caller left must not raise SIGPIPE.
  for (int i = 0; i < 100; ++i) line.Transmit('x');
  line.Service();
  EXPECT_FALSE(line.Inputs().dcd);
}

TEST_F(TcpListenLineTest, WhileACallLastsOrDtrIsDownNobodyElseGetsThrough) {
  int port = line.boundPort();
  int caller = ConnectTo(port);
  line.SetOutputs(true, true);
  ASSERT_TRUE(line.Inputs().dcd);
  EXPECT_EQ(ConnectTo(port), -1) << "a second caller is refused at once, not left in the backlog";

  line.SetOutputs(false, false);
  EXPECT_FALSE(line.Inputs().dcd);
  EXPECT_EQ(ReadFrom(caller, 1), "") << "the caller sees the connection close";
  close(caller);
  EXPECT_EQ(ConnectTo(port), -1) << "no answer while DTR is down";

  line.SetOutputs(true, true);
  // The line was set up with port 0, so listening again from that setting could give another
  // number; the port first bound has to be remembered.
  EXPECT_EQ(line.boundPort(), port) << "raising DTR listens again on the same port";
  int next = ConnectTo(port);
  ASSERT_GE(next, 0);
  // This caller came after DTR was raised, so it takes Service passes to answer it.
  EXPECT_TRUE(ServiceUntil(line, [&] { return line.Inputs().dcd; }));
  close(next);
}

TEST_F(TcpListenLineTest, ACallerIsAwaitedOnIdlePassesForTheAnswerTimeOnly) {
  TcpListenLine quick{{"127.0.0.1", "0"}, 300};
  std::string error;
  ASSERT_TRUE(quick.Listen(error)) << error;
  auto start = std::chrono::steady_clock::now();
  quick.SetOutputs(true, true);
  // The bound of 100 lies well below the answer time of 300, so a SetOutputs that blocked until
  // the time ran out would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100))
      << "raising DTR does not wait";
  EXPECT_FALSE(quick.Inputs().dcd);
  EXPECT_TRUE(quick.AwaitingCaller());
  int late = ConnectTo(quick.boundPort());
  EXPECT_TRUE(ServiceUntil(quick, [&] { return quick.Inputs().dcd; }))
      << "a caller who comes within the time is answered";
  EXPECT_FALSE(quick.AwaitingCaller());
  close(late);

  // An answer time of 0 has run out as soon as DTR is raised, which tests the expired state
  // without a sleep.
  TcpListenLine noShow{{"127.0.0.1", "0"}, 0};
  ASSERT_TRUE(noShow.Listen(error)) << error;
  noShow.SetOutputs(true, true);
  EXPECT_FALSE(noShow.AwaitingCaller());
  // Whether this connects is left open; what counts is that Service gives it no carrier.
  int tooLate = ConnectTo(noShow.boundPort());
  noShow.Service();
  EXPECT_FALSE(noShow.Inputs().dcd) << "once the time has passed, nobody is answered";
  close(tooLate);
}

}  // namespace
}  // namespace pc::host
