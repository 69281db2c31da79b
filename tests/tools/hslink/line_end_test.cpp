// hslink when its caller goes away: a hang-up in the middle of a session, a
// line that stands still, and hslink itself killed outright. In each case
// nothing of it may go on holding the line.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <thread>

#include "host_files.h"
#include "hslink/child_program.h"
#include "hslink_on_line.h"
#include "sim_machine.h"

namespace {

using hslink_test::ChildrenOf;
using hslink_test::Clock;
using hslink_test::HslinkOnLine;
using hslink_test::LineKind;
using hslink_test::Running;
using hslink_test::Within;

const std::string kOffer =
    "**\x18"
    "B00";

// A caller who types while the send starts and then hangs up once left the
// sender spinning and hslink waiting on it for ever.
TEST(HslinkLineEnd, AHangUpDuringTheSendEndsItAndItsSender) {
  for (LineKind kind : {LineKind::kSocket, LineKind::kPty}) {
    const char* name = kind == LineKind::kSocket ? "socket" : "pty";
    HslinkOnLine hslink({.line = kind});
    ASSERT_TRUE(hslink.WaitFor(kOffer)) << name << "\n" << hslink.Log();
    std::vector<pid_t> sender = ChildrenOf(hslink.pid());
    hslink.Send("hello");
    hslink.HangUp();
    EXPECT_EQ(hslink.ExitWithin(10), 1) << name << "\n" << hslink.Log();
    for (pid_t child : sender) EXPECT_FALSE(Running(child)) << name << " child " << child;
    EXPECT_NE(hslink.Log().find("the caller hung up"), std::string::npos) << hslink.Log();
  }
}

// Killed outright, hslink or the door above it: what ran below ends too, and
// the caller's line is free. Today's door kept hslink and its sender on the
// line for a minute and more.
TEST(HslinkLineEnd, NothingOfItOutlivesAKilledHslinkOrDoor) {
  for (bool killTheDoor : {false, true}) {
    HslinkOnLine run({.underDoor = killTheDoor});
    ASSERT_TRUE(run.WaitFor(kOffer)) << run.Log();
    std::vector<pid_t> below = {run.pid()};
    for (size_t i = 0; i < below.size() && below.size() < 8; ++i) {
      for (pid_t child : ChildrenOf(below[i])) below.push_back(child);
    }
    ASSERT_EQ(below.size(), killTheDoor ? 3u : 2u) << run.Log();
    kill(run.pid(), SIGKILL);
    for (pid_t pid : below) {
      EXPECT_TRUE(Within(5, [&] { return !Running(pid); }))
          << (killTheDoor ? "door" : "hslink") << " killed, " << pid << " runs on";
    }
  }
}

// The relay's own endings, with a child that neither reads nor writes. A
// receiver whose broken file is kept is killed outright: asked to end, rz
// could write its last block twice.
TEST(RunChild, EndsAChildWhoseLineIsGoneOrStandsStill) {
  struct Case {
    const char* name;
    bool hangUp;
    std::chrono::milliseconds quietLimit;
    bool killWhenLineGone;
    hslink::ChildEnding ending;
    int signal;
  };
  const Case cases[] = {
      {"hang-up", true, std::chrono::milliseconds(0), false, hslink::ChildEnding::kLineGone,
       SIGTERM},
      {"hang-up, killed", true, std::chrono::milliseconds(0), true, hslink::ChildEnding::kLineGone,
       SIGKILL},
      {"nothing moves", false, std::chrono::milliseconds(300), false, hslink::ChildEnding::kStalled,
       SIGTERM},
  };
  for (const Case& c : cases) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    if (c.hangUp) close(pair[0]);
    hslink::ChildWatch watch;
    watch.quietLimit = c.quietLimit;
    watch.killWhenLineGone = c.killWhenLineGone;
    auto begun = Clock::now();
    hslink::ChildEnd end = hslink::RunChild({"sleep", "30"}, "", {pair[1], pair[1]}, watch);
    EXPECT_LT(Clock::now() - begun, std::chrono::seconds(5)) << c.name;
    EXPECT_EQ(end.ending, c.ending) << c.name;
    EXPECT_FALSE(end.Succeeded()) << c.name;
    EXPECT_EQ(end.signal, c.signal) << c.name;
    close(pair[1]);
    if (!c.hangUp) close(pair[0]);
  }
}

}  // namespace
