/*
 * Checks the steps from a Door32 text to a line binding: ParseDoor32Text reads comm type, handle
 * and baud rate from the first three lines, Door32HandleProblem tests the handle against the open
 * descriptors, and Door32Binding writes the text that names the line. Parsing looks at the text
 * alone; whether the descriptor is open matters in the second step.
 */
#include "pc/host/line_door32.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace pc::host {
namespace {

// Lines count from 1. When the text ends early the number is that of the first line not there, so
// a comm type with its line end gives 2. A blank line counts as an empty value and isn't skipped.
// 4294967296 is 2 to the 32nd and would wrap to 0 in 32 bits, so it must be refused before it is
// narrowed. The NUL case passes its length, 10, or the string would stop after the 2.
TEST(ParseDoor32Text, BadFilesNameTheLineAndTheValue) {
  const struct {
    const char* name;
    std::string text;
    int line;
    const char* reason;
  } cases[] = {
      {"empty", "", 1, "missing: the file ends before its comm type"},
      {"comm type only", "2\r\n", 2, "before its comm handle"},
      {"no baud rate", "2\r\n5\r\n", 3, "before its baud rate"},
      {"comm type 7", "7\r\n5\r\n38400\r\n", 1, "comm type '7' is out of range (0..2)"},
      {"negative comm type", "-1\n5\n38400\n", 1, "comm type '-1' is out of range"},
      {"words for a handle", "2\nfive\n38400\n", 2, "comm handle 'five' is not a number"},
      {"handle then garbage", "2\n5x\n38400\n", 2, "comm handle '5x' is not a number"},
      {"blank handle", "1\n\n38400\n", 2, "comm handle '' is not a number"},
      {"huge handle", "2\n99999999999999999999\n38400\n", 2, "is out of range"},
      {"baud rate with a unit", "2\n5\n38400bps\n", 3, "baud rate '38400bps' is not a number"},
      {"baud rate past 32 bits", "2\n5\n4294967296\n", 3, "out of range (0..2147483647)"},
      {"a long garbage line is cut in the message", "2\n5\n" + std::string(5000, 'x') + "\n", 3,
       "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' is not a number"},
      {"NUL in the comm type", std::string("2\0\n5\n9600\n", 10), 1, "is not a number"},
  };
  for (const auto& c : cases) {
    Door32Problem problem;
    EXPECT_FALSE(ParseDoor32Text(c.text, problem).has_value()) << c.name;
    EXPECT_EQ(problem.line, c.line) << c.name;
    EXPECT_NE(problem.text.find(c.reason), std::string::npos) << c.name << ": " << problem.text;
  }
}

TEST(ParseDoor32Text, TakesTheFirstThreeLinesOfWhatBbsesWrite) {
  const struct {
    const char* name;
    std::string text;
    Door32Line::CommType type;
    int handle;
    uint32_t baud;
  } cases[] = {
      {"eleven CR LF lines",
       "2\r\n7\r\n115200\r\nBoard 1.0\r\n1\r\nJo Bloggs\r\nJo\r\n20\r\n60\r\n1\r\n3\r\n",
       Door32Line::CommType::kTelnet, 7, 115200},
      {"LF lines, blanks round the numbers", "1\n 4 \n\t19200\n", Door32Line::CommType::kSerial, 4,
       19200},
      {"a local run, no line end after the speed", "0\n0\n0", Door32Line::CommType::kLocal, 0, 0},
  };
  for (const auto& c : cases) {
    Door32Problem problem;
    std::optional<Door32Line> line = ParseDoor32Text(c.text, problem);
    // ASSERT, since the checks below read through the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(line.has_value()) << c.name << ": " << problem.text;
    EXPECT_EQ(line->commType, c.type) << c.name;
    EXPECT_EQ(line->handle, c.handle) << c.name;
    EXPECT_EQ(line->baudRate, c.baud) << c.name;
  }
}

TEST(Door32HandleProblem, TheHandleMustBeOpenAndOfTheKindItsCommTypeNames) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  // dup and close at once give a number known not to be open. Nothing from here to the checks may
  // open a descriptor, or it could take that number.
  int closed = dup(pair[1]);
  close(closed);
  using Type = Door32Line::CommType;
  // A local run uses no descriptor, so even the closed number passes for kLocal.
  const struct {
    Type type;
    int handle;
    const char* reason;  // empty: bound
  } cases[] = {
      {Type::kTelnet, pair[0], ""},
      {Type::kSerial, terminal, ""},
      {Type::kLocal, closed, ""},
      {Type::kTelnet, closed, "is not an open descriptor"},
      {Type::kSerial, closed, "is not an open descriptor"},
      {Type::kSerial, pair[0], "is a socket, but comm type 1 is a serial line"},
      {Type::kTelnet, terminal, "is a terminal, but comm type 2 is a telnet socket"},
  };
  for (const auto& c : cases) {
    Door32Line line{c.type, c.handle, 38400};
    std::string problem = Door32HandleProblem(line);
    // A handle that binds must give an empty problem, compared exactly, because a search for an
    // empty reason would succeed in any text.
    if (*c.reason == '\0') {
      EXPECT_EQ(problem, "") << c.handle;
    } else {
      EXPECT_NE(problem.find(c.reason), std::string::npos) << c.handle << ": " << problem;
      EXPECT_NE(problem.find("comm handle " + std::to_string(c.handle)), std::string::npos);
    }
  }
  // The results are texts in the form MakeLineBinding takes. A local run gives the empty one
  // whatever its handle, which makes a line without carrier.
  EXPECT_EQ(Door32Binding({Type::kTelnet, 5, 0}), "fd 5 telnet");
  EXPECT_EQ(Door32Binding({Type::kSerial, 5, 0}), "fd 5");
  EXPECT_EQ(Door32Binding({Type::kLocal, 5, 0}), "");
  close(pair[0]);
  close(pair[1]);
  close(terminal);
}

}  // namespace
}  // namespace pc::host
