/*
 * Checks how switches are read from the command line text and how that text is put together.
 * CommandLine answers two questions about a switch, whether it stands alone and what value it was
 * given. BuildCommandLine joins the program's arguments and then adds the lines of the file named
 * by /CmdLine.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_machine.h"

namespace run {
namespace {

TEST(CommandLineTest, Switches) {
  // Both questions are asked of each row. A switch given with = or : does not count as present,
  // even when its value is empty, and one that stands alone has an empty value.
  struct Case {
    const char* commandLine;
    const char* name;
    bool present;
    const char* value;
  };
  // A slash or a dash starts a switch, and its name must match as a whole, in either case. An
  // unquoted value ends at a blank, a slash or a dash, so C:\SF-NODE1 gives C:\SF; single or
  // double quotes keep those characters in the value.
  const Case cases[] = {
      {"/L", "/L", true, ""},
      {"-l", "/L", true, ""},
      {"/LOCAL", "/L", false, ""},
      {"/LOCAL /L", "/L", true, ""},
      {"/L/DEBUG", "/L", true, ""},
      {"/L/DEBUG", "/DEBUG", true, ""},
      {"/DEBUGX", "/DEBUG", false, ""},
      {"/dat=c:\\sf /debug", "/DEBUG", true, ""},
      {"/dat=c:\\sf /debug", "/DAT", false, "c:\\sf"},
      {"/DAT=C:\\SF\\NODE1", "/DAT", false, "C:\\SF\\NODE1"},
      {"/DAT=", "/DAT", false, ""},
      {"/DAT", "/DAT", true, ""},
      {"/DAT C:\\SF", "/DAT", true, ""},
      {"/DAT:\"C:\\MY-BBS\" /L", "/DAT", false, "C:\\MY-BBS"},
      {"/DAT='C:\\A B'", "/DAT", false, "C:\\A B"},
      {"/DAT=\"C:\\A B", "/DAT", false, "C:\\A B"},  // an open quote runs to the end
      {"/DAT=C:\\SF-NODE1", "/DAT", false, "C:\\SF"},
      {"/DAT=C:\\SF/L", "/DAT", false, "C:\\SF"},
      {"/DATA=X /DAT=Y", "/DAT", false, "Y"},
      {"-C=x.cfg", "/C", false, "x.cfg"},
      {"/C:\"D:\\DOOR CFG\\X.CFG\"", "/C", false, "D:\\DOOR CFG\\X.CFG"},
      {"/C:\"D:\\DOOR CFG\\X.CFG\" /L", "/C", false, "D:\\DOOR CFG\\X.CFG"},
      {"/C:\"D:\\DOOR CFG\\X.CFG\" /L", "/L", true, ""},
      {"/CmdLine=ARGS.TXT", "/CMDLINE", false, "ARGS.TXT"},
      // A quoted value holds no switch: a host path is no local run.
      {"/DAT=\"/srv/bbs/l/\"", "/L", false, ""},
      {"/DAT=\"/srv/bbs/l/\"", "/DAT", false, "/srv/bbs/l/"},
      {"/DAT=\"/srv/node-debug\" /debug", "/DEBUG", true, ""},
      {"/C=\"/srv/bbs/door.cfg\" /DAT=\"/srv/bbs/c=x/\"", "/C", false, "/srv/bbs/door.cfg"},
      {"", "/L", false, ""},
      {"/L", "", false, ""},
  };
  for (const Case& c : cases) {
    CommandLine commandLine(c.commandLine);
    EXPECT_EQ(commandLine.SwitchPresent(c.name), c.present) << c.commandLine << " " << c.name;
    EXPECT_EQ(commandLine.SwitchValue(c.name), c.value) << c.commandLine << " " << c.name;
  }
}

// Appending puts one blank between the old text and the new, so "/L " takes 3 of the 255
// characters and 252 of the 300 y's fit.
TEST(CommandLineTest, TextIsCutAt255) {
  CommandLine commandLine(std::string(300, 'x'));
  EXPECT_EQ(commandLine.text().size(), 255u);
  CommandLine appended("/L");
  appended.AppendLine(std::string(300, 'y'));
  EXPECT_EQ(appended.text(), "/L " + std::string(252, 'y'));
}

// The files must be on the drive before BuildCommandLine looks for them. The simulated machine is
// gone when the caller reads the result, so a CommandLine may not point into it.
CommandLine Build(const std::vector<std::string>& arguments,
                  const std::vector<std::pair<std::string, std::string>>& files = {}) {
  sim::SimOptions options;
  options.arguments = arguments;
  sim::SimMachine sim(options);
  for (const auto& [name, content] : files) sim.drive().Write(name, content);
  return BuildCommandLine(sim.machine());
}

TEST(BuildCommandLineTest, TheCommandTailAlone) {
  EXPECT_EQ(Build({"/DAT=C:\\SF", "-L"}).text(), "/DAT=C:\\SF -L");
  // A value that holds a blank comes back quoted and stays one value.
  EXPECT_EQ(Build({"/C=D:\\DOOR CFG\\X.CFG", "/L"}).SwitchValue("/C"), "D:\\DOOR CFG\\X.CFG");
}

// Line ends turn into single blanks, the last line counts without one, and the /CmdLine switch
// itself stays in the text.
TEST(BuildCommandLineTest, LinesOfTheCmdLineFileAreAppended) {
  CommandLine commandLine =
      Build({"/CmdLine=ARGS.TXT"}, {{"ARGS.TXT", "/DAT=C:\\SF\r\n-L\r\n/C:\"A B.CFG\""}});
  EXPECT_EQ(commandLine.text(), "/CmdLine=ARGS.TXT /DAT=C:\\SF -L /C:\"A B.CFG\"");
  EXPECT_EQ(commandLine.SwitchValue("/DAT"), "C:\\SF");
  EXPECT_TRUE(commandLine.SwitchPresent("/L"));
  EXPECT_EQ(commandLine.SwitchValue("/C"), "A B.CFG");
}

// The switch and its blank take 18 characters, and two lines with their blanks bring that to 220,
// so 35 characters of the third line still fit.
TEST(BuildCommandLineTest, TheFileStopsAt255Characters) {
  std::string line(100, 'z');
  CommandLine commandLine =
      Build({"/CmdLine=args.txt"}, {{"args.txt", line + "\r\n" + line + "\r\n" + line + "\r\n"}});
  std::string expected = "/CmdLine=args.txt " + line + " " + line + " " + line;
  EXPECT_EQ(commandLine.text(), expected.substr(0, 255));
}

// Covers a missing file, a directory, an empty name and an empty file. In each case the arguments
// stay as they were given.
TEST(BuildCommandLineTest, AFileThatCannotBeOpenedIsIgnored) {
  EXPECT_EQ(Build({"/CmdLine=MISSING.TXT", "/L"}).text(), "/CmdLine=MISSING.TXT /L");
  EXPECT_EQ(Build({"/CmdLine=SUB", "/L"}, {{"SUB/X.TXT", "x"}}).text(), "/CmdLine=SUB /L");
  EXPECT_EQ(Build({"/CmdLine=", "/L"}).text(), "/CmdLine= /L");
  EXPECT_EQ(Build({"/CmdLine=EMPTY.TXT"}, {{"EMPTY.TXT", ""}}).text(), "/CmdLine=EMPTY.TXT");
}

}  // namespace
}  // namespace run
