/*
 * Feeds argument lists to the parser and compares the resulting fields with a table, one row per
 * case.
 */
#include "hslink/command_line.h"

#include <gtest/gtest.h>

namespace hslink {
namespace {

// One row: the arguments, then the expected fields in the order in which the test compares them.
struct LineCase {
  const char* name;
  std::vector<std::string> arguments;
  int port;
  std::string upload;
  std::vector<std::string> lists;
  std::string duplicates;
  std::vector<std::string> files;
  std::vector<std::string> ignored;
};

TEST(ParseCommandLine, ReadsTheDoorsLineAndToleratesTheRest) {
  // Option letters match in either case, but their values keep the case typed. A lone -U takes the
  // next argument as its directory unless that starts with @. Unknown arguments with a dash land
  // in `ignored`, whereas /X has none and counts as a file to send. A lone @ and empty arguments
  // vanish without being listed.
  const LineCase cases[] = {
      {"the door's full line",
       {"-P2", "-UC:\\DOORS\\TANDREL\\TDLTR01.WRK", "@C:\\DOORS\\TANDREL\\FILES.2GO",
        "-NOC:\\DOORS\\TANDREL\\FILEDIRS.LIS"},
       2,
       "C:\\DOORS\\TANDREL\\TDLTR01.WRK",
       {"C:\\DOORS\\TANDREL\\FILES.2GO"},
       "C:\\DOORS\\TANDREL\\FILEDIRS.LIS",
       {},
       {}},
      {"no downloads, no duplicate check", {"-P1", "-UC:\\W"}, 1, "C:\\W", {}, "", {}, {}},
      {"letters in any case", {"-p3", "-uc:\\w", "-noC:\\L"}, 3, "c:\\w", {}, "C:\\L", {}, {}},
      {"options of another transfer program are ignored",
       {"-P1", "-HS", "/X", "-UC:\\W", "-E19200"},
       1,
       "C:\\W",
       {},
       "",
       {"/X"},
       {"-HS", "-E19200"}},
      {"a bad port keeps COM1", {"-PX", "-P0"}, 1, "", {}, "", {}, {"-PX", "-P0"}},
      {"a directory typed after a blank", {"-U", "C:\\W", "@L"}, 1, "C:\\W", {"L"}, "", {}, {}},
      {"-U with nothing after it", {"-U", "@L"}, 1, "", {"L"}, "", {}, {}},
      {"an empty @ and empty arguments", {"@", "", "C:\\F.ZIP"}, 1, "", {}, "", {"C:\\F.ZIP"}, {}},
  };
  for (const LineCase& c : cases) {
    // A port that is not a usable number leaves the default of 1 and is listed as ignored.
    CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.port, c.port) << c.name;
    EXPECT_EQ(line.uploadDirectory, c.upload) << c.name;
    EXPECT_EQ(line.sendLists, c.lists) << c.name;
    EXPECT_EQ(line.duplicateList, c.duplicates) << c.name;
    EXPECT_EQ(line.sendFiles, c.files) << c.name;
    EXPECT_EQ(line.ignored, c.ignored) << c.name;
  }
}

}  // namespace
}  // namespace hslink
