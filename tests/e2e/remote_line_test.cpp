// The real door with a remote caller on COM1, over a pseudo-terminal and over
// a loopback socket: what the caller's terminal receives, keys it sends, and
// the caller going away in the middle of the menu.

#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"
#include "sim_machine.h"

namespace {

// Checks byte for byte what a remote caller receives, and how the door ends when the caller quits
// or hangs up. The tests run once on a pseudo-terminal and once on a loopback socket, chosen by
// the test parameter. Each one calls StartDoor first, because door_ and caller_ are empty until
// then; it then waits for a prompt, acts as the caller and looks at the received text, the exit
// code and the door's log.
constexpr char kEsc = '\x1b';

// Colour("0;1;33;40") gives ESC[0;1;33;40m. The leading 0 resets all attributes, so the result
// does not depend on the colour before it.
std::string Colour(const std::string& code) {
  return std::string(1, kEsc) + "[" + code + "m";
}
const std::string kBrightWhite = Colour("0;1;37;40");
const std::string kYellow = Colour("0;1;33;40");
const std::string kLightMagenta = Colour("0;1;35;40");
const std::string kLightCyan = Colour("0;1;36;40");
const std::string kReset = Colour("0");

// Has to stay below the colours it joins: globals of one file are initialised from top to bottom.
const std::string kColourPrompt =
    kBrightWhite + "     Enter Command [ " + kYellow + "D U S V Q" + kBrightWhite + " ] >> ";

enum class Link { kPty, kTcpListen };

struct LineCase {
  const char* name;
  Link link;
};

// Keeps the test names stable: the case is named, not dumped as bytes.
void PrintTo(const LineCase& c, std::ostream* out) {
  *out << c.name;
}

class RemoteLine : public testing::TestWithParam<LineCase> {
 protected:
  // Called by the tests and not from SetUp, because each test chooses whether its caller has ANSI.
  void StartDoor(bool ansi = true) {
    std::string binding;
    if (GetParam().link == Link::kPty) {
      binding = "pty " + (work_.path() / "com1").string();
    } else {
      // The number is needed before the door starts, since the door listens on it and the caller
      // then connects to it.
      port_ = e2e::FreeLoopbackPort();
      ASSERT_GT(port_, 0);
      binding = "tcp-listen 127.0.0.1:" + std::to_string(port_);
    }
    door_.emplace(work_.path() / "bbs", binding, ansi);
    caller_ = GetParam().link == Link::kPty ? e2e::CallerLine::OpenPty(work_.path() / "com1", 20)
                                            : e2e::CallerLine::ConnectTcp(port_, 20);
    ASSERT_TRUE(caller_.has_value()) << door_->Output();
  }

  // Uses both door_ and caller_, so it may be called only once StartDoor has filled them.
  std::string Diagnosis() {
    return "caller received:\n" + caller_->received() + "\ndoor output:\n" + door_->Output() +
           "\ndoor log:\n" + door_->DoorLog();
  }

  sim::TempDirectory work_;
  // Stays at -1 on the pseudo-terminal, where no port is used.
  int port_ = -1;
  std::optional<e2e::DoorOnLine> door_;
  std::optional<e2e::CallerLine> caller_;
};

TEST_P(RemoteLine, TheCallerSeesTheColouredMenuPressesKeysAndQuits) {
  StartDoor();
  ASSERT_TRUE(caller_->WaitFor(kColourPrompt)) << Diagnosis();
  const std::string& screen = caller_->received();
  // The form feed that clears the caller's screen must be the very first byte, with nothing sent
  // ahead of it.
  EXPECT_EQ(screen[0], '\f') << Diagnosis();
  EXPECT_NE(screen.find("          " + Colour("0;1;33;44")), std::string::npos) << Diagnosis();
  EXPECT_NE(screen.find("Tandrel v0.33\xE1"), std::string::npos);
  EXPECT_NE(
      screen.find(Colour("0;1;36;44") +
                  "         HS/Link Bi-Directional File Transfer Door          " + kReset + "\r\n"),
      std::string::npos)
      << Diagnosis();
  for (const char* command :
       {"D \x1b[0;1;35;40m]\x1b[0;1;36;40m  Select files to download\r\n",
        "Q \x1b[0;1;35;40m]\x1b[0;1;36;40m  Quit HS/Link File Transfer Door"}) {
    EXPECT_NE(screen.find("     " + kLightMagenta + "[" + kYellow + " " + command),
              std::string::npos)
        << command;
  }
  EXPECT_NE(screen.find(kBrightWhite + "     Door time remaining: " + Colour("0;1;32;40")),
            std::string::npos);

  // A key the menu does not take is ignored without a redraw; Enter redraws
  // the whole screen.
  size_t before = caller_->size();
  // Both keys go out together, so an answer to the x would show up ahead of the redraw that Enter
  // causes.
  caller_->Send("x\r");
  ASSERT_TRUE(caller_->WaitFor(kColourPrompt, before)) << Diagnosis();
  std::string redraw = caller_->received().substr(before);
  // A form feed at offset 0 shows that the x printed nothing.
  EXPECT_EQ(redraw.find('\f'), 0u) << redraw;
  // The first and the last match being the same means one prompt, and so one redraw for the two
  // keys.
  EXPECT_EQ(redraw.find(kColourPrompt), redraw.rfind(kColourPrompt)) << redraw;

  before = caller_->size();
  caller_->Send("q");  // command keys are taken without regard to case
  ASSERT_TRUE(caller_->WaitFor("One moment please....", before)) << Diagnosis();
  // No wait is needed here: the closing line comes before the "One moment please" already seen.
  EXPECT_NE(caller_->received().find("     Closing door, returning to " + Colour("0;1;32;40") +
                                         "The Sample Board" + kBrightWhite + ".\r\n",
                                     before),
            std::string::npos)
      << Diagnosis();
  EXPECT_EQ(door_->process().WaitExit(20), 0) << Diagnosis();
  EXPECT_TRUE(caller_->WaitClosed()) << Diagnosis();

  std::string log = door_->DoorLog();
  EXPECT_NE(log.find("        JOHN opened Tandrel v0.33\xE1 at "), std::string::npos) << log;
  EXPECT_NE(log.find("        Tandrel v0.33\xE1 closed at "), std::string::npos) << log;
  EXPECT_EQ(log.find('\xF0'), std::string::npos) << log;
}

TEST_P(RemoteLine, ACallerWithoutAnsiGetsThePlainMenu) {
  StartDoor(false);
  ASSERT_TRUE(caller_->WaitFor("     Enter Command [ D U S V Q ] >> ")) << Diagnosis();
  // A single escape byte anywhere in the session would fail this, not just one in the menu.
  EXPECT_EQ(caller_->received().find(kEsc), std::string::npos) << Diagnosis();
  EXPECT_NE(caller_->received().find("\r\n     [ V ]  View BBS File Lists\r\n"), std::string::npos)
      << Diagnosis();
  caller_->Send("Q");
  EXPECT_TRUE(caller_->WaitClosed()) << Diagnosis();
  EXPECT_EQ(door_->process().WaitExit(20), 0) << Diagnosis();
}

TEST_P(RemoteLine, HangingUpMidMenuEndsTheDoorWithLostCarrier) {
  StartDoor();
  ASSERT_TRUE(caller_->WaitFor(kColourPrompt)) << Diagnosis();
  caller_->HangUp();
  // Exit code 1 tells a lost caller from one who quit, which gives 0.
  EXPECT_EQ(door_->process().WaitExit(30), 1) << door_->Output() << door_->DoorLog();
  std::string log = door_->DoorLog();
  EXPECT_NE(log.find("        \xF0  Lost Carrier!  Aborting!!!\r\n"), std::string::npos) << log;
  // The closing entry is expected here too: losing the carrier still goes through the door's
  // closing log line.
  EXPECT_NE(log.find("        Tandrel v0.33\xE1 closed at "), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Bindings, RemoteLine,
                         testing::Values(LineCase{"Pty", Link::kPty},
                                         LineCase{"TcpListen", Link::kTcpListen}),
                         [](const testing::TestParamInfo<LineCase>& info) {
                           // The name becomes the end of the test's name, as in .../Pty, so
                           // googletest wants it unique and made of letters, digits and
                           // underscores.
                           return std::string(info.param.name);
                         });

}  // namespace
