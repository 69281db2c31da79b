/*
 * Parses machine files given as text and checks either the configuration that comes out or the
 * exact words of the error. Settings that are left out keep their defaults, and a bad line throws
 * MachineFileError with file, line and key in front. One test takes the other way in, where an
 * environment variable names the file to load. The messages are compared as text, so rewording one
 * means changing the tables here too.
 */
#include "pc/machine_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "sim_machine.h"

namespace pc {
namespace {

// Section by section, the sample mixes the spellings the parser accepts: a drive with or without
// its colon and in either case, names in lower case, and a list with more than one blank between
// its items.
TEST(MachineFile, ReadsEverySection) {
  MachineConfig config = ParseMachineFile(R"(; a node of the sample BBS
[drives]
C = /srv/bbs
d: = /srv/cdrom

[serial]
COM1 = pty /tmp/node1
COM1.uart = 8250B
COM2 = tcp-listen 127.0.0.1:2323
COM3 = fd 5
COM3.base = 3E8
COM3.irq = 4

[environment]
PATH = C:\BIN;C:\DOORS
temp = C:\TEMP

[dos]
version = 3.30
program = C:\DOORS\TANDREL\TANDREL.EXE
memory = 512
floppies = A B
ps2 = yes

[ems]
kilobytes = 0

[exec]
memory = 400
host variables = HOME  LANG
quiet after run = 300

[console]
mode = headless
)",
                                          "node1.machine");
  EXPECT_EQ(config.drives.at('C'), "/srv/bbs");
  EXPECT_EQ(config.drives.at('D'), "/srv/cdrom");
  // Six lines make three entries, because a dotted key such as COM3.base adds to the port's entry
  // instead of starting another.
  ASSERT_EQ(config.serial.size(), 3u);
  EXPECT_EQ(config.serial[0].binding, "pty /tmp/node1");
  EXPECT_EQ(config.serial[0].uart, UartType::k8250B);
  EXPECT_EQ(config.serial[1].binding, "tcp-listen 127.0.0.1:2323");
  // The base is read as hexadecimal without any prefix, while the IRQ is a plain number.
  EXPECT_EQ(config.serial[2].base, 0x3E8);
  EXPECT_EQ(config.serial[2].irq, 4);
  ASSERT_EQ(config.environment.size(), 2u);
  // Variable names are stored in upper case, and the entries keep the order of the file.
  EXPECT_EQ(config.environment[1].first, "TEMP");
  EXPECT_EQ(config.dosMajor, 3);
  // The part after the point is a whole number and not a fraction: 3.30 gives minor version 30.
  EXPECT_EQ(config.dosMinor, 30);
  EXPECT_EQ(config.programPath, "C:\\DOORS\\TANDREL\\TANDREL.EXE");
  EXPECT_EQ(config.memoryKilobytes, 512u);
  EXPECT_EQ(config.floppyDrives, (std::set<char>{'A', 'B'}));
  EXPECT_TRUE(config.ps2);
  // Zero is a value of its own here and must not fall back to the default of 1024.
  EXPECT_EQ(config.emsKilobytes, 0u);
  EXPECT_EQ(config.consoleMode, ConsoleMode::kHeadless);
  EXPECT_EQ(config.execKilobytes, 400u);
  EXPECT_EQ(config.execHostVariables, (std::vector<std::string>{"HOME", "LANG"}));
  EXPECT_EQ(config.quietAfterRunMilliseconds, 300u);
}

// A semicolon after a blank or a tab starts a note. The one in C:\BIN;C:\DOORS follows a letter
// and so stays part of the value, and the blanks before the note are cut off.
TEST(MachineFile, ANoteMayFollowAHeaderOrAValue) {
  MachineConfig config = ParseMachineFile(
      "[drives]          ; where the BBS lives\n"
      "C = /srv/bbs      ; one line a drive\n"
      "[serial]\n"
      "COM1 = pty /tmp/node1\t; the caller's line\n"
      "[environment]\n"
      "PATH = C:\\BIN;C:\\DOORS ; a \";\" inside a value stays\n",
      "m.ini");
  EXPECT_EQ(config.drives.at('C'), "/srv/bbs");
  EXPECT_EQ(config.serial.at(0).binding, "pty /tmp/node1");
  EXPECT_EQ(config.environment.at(0).second, "C:\\BIN;C:\\DOORS");
}

TEST(MachineFile, AFileThatCannotBeReadIsAnError) {
  sim::TempDirectory directory;
  // The SysOp is told why, in the system's words.
  const struct {
    std::string name;
    std::string reason;
  } cases[] = {
      {directory.path().string(), ": cannot be read: Is a directory"},
      {(directory.path() / "none").string(), ": cannot be read: No such file or directory"},
      {(directory.path() / "none" / "x").string(), ": cannot be read: No such file or directory"},
  };
  // A directory can be opened but not read, so it has a reason of its own; a missing file and a
  // missing parent directory share theirs. No line number appears, since nothing was parsed.
  for (const auto& test : cases) {
    setenv("TANDREL_MACHINE", test.name.c_str(), 1);
    try {
      LoadMachineConfigFromEnvironment();
      // This records a failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << test.name;
    } catch (const MachineFileError& error) {
      EXPECT_EQ(error.what(), test.name + test.reason);
    }
  }
  // The variable belongs to the whole process and would otherwise reach the tests that run after
  // this one.
  unsetenv("TANDREL_MACHINE");
}

TEST(MachineFile, EmptyFileKeepsTheDefaults) {
  MachineConfig config = ParseMachineFile("", "empty.machine");
  EXPECT_TRUE(config.drives.empty());
  EXPECT_EQ(config.dosMajor, 6);
  EXPECT_EQ(config.dosMinor, 22);
  EXPECT_EQ(config.memoryKilobytes, 640u);
  EXPECT_EQ(config.emsKilobytes, 1024u);
  EXPECT_EQ(config.execKilobytes, 450u);
  EXPECT_TRUE(config.execHostVariables.empty());
  // The mode and the pause stay empty instead of taking a default, so code that uses them can tell
  // "not given" from a chosen value.
  EXPECT_FALSE(config.consoleMode.has_value());
  EXPECT_FALSE(config.quietAfterRunMilliseconds.has_value()) << "the pause keeps its length";
}

TEST(MachineFile, TelnetKindsAndTheCharsetAreLineSettings) {
  MachineConfig config = ParseMachineFile(
      "[serial]\nCOM1 = telnet-listen *:2323\nCOM1.charset = UTF-8\nCOM2 = fd  5   Telnet\n"
      "COM3 = telnet bbs.example:23\nCOM4 = DOOR32\n",
      "m.ini");
  ASSERT_EQ(config.serial.size(), 4u);
  EXPECT_EQ(config.serial[0].binding, "telnet-listen *:2323");
  EXPECT_EQ(config.serial[0].charset, LineCharset::kUtf8);
  // Runs of blanks shrink to one and the keyword goes to lower case, so later code has a single
  // spelling to compare.
  EXPECT_EQ(config.serial[1].binding, "fd 5 telnet");
  // The character set is kept per port: UTF-8 on COM1 leaves COM2 at the default.
  EXPECT_EQ(config.serial[1].charset, LineCharset::kCp437);
  EXPECT_EQ(config.serial[2].binding, "telnet bbs.example:23");
  EXPECT_EQ(config.bindingSources[2].line, 4);
  // Resolved when the machine is built, from the BBS's DOOR32.SYS of the call.
  EXPECT_EQ(config.serial[3].binding, "door32");
}

TEST(MachineFile, ErrorsNameTheFileTheLineAndTheKey) {
  struct Case {
    const char* text;
    // For number ranges the rows sit just outside the limits where they can: 641 for a top of 640,
    // and 0 and 2001 for 1..2000.
    const char* message;
  } cases[] = {
      {"[drivez]\n", "m.ini:1: [drivez]: unknown section"},
      {"[drives]\nC = relative/path\n", "m.ini:2: C: drive root must be an absolute host path"},
      {"[drives]\n\nCC = /x\n", "m.ini:3: CC: not a drive letter: CC"},
      {"[serial]\nCOM5 = pty /tmp/x\n", "m.ini:2: COM5: unknown key (expected COM1..COM4)"},
      {"[serial]\nCOM1 = modem /dev/x\n", "m.ini:2: COM1: unknown line binding 'modem'"},
      {"[serial]\nCOM1 = tcp localhost\n", "m.ini:2: COM1: expected HOST:PORT"},
      {"[serial]\nCOM1.uart = 16551\n", "m.ini:2: COM1.uart: unknown UART '16551'"},
      {"[serial]\nCOM1.charset = latin1\n",
       "m.ini:2: COM1.charset: unknown character set 'latin1' (cp437, utf-8)"},
      {"[serial]\nCOM1 = telnet-listen 23\n", "m.ini:2: COM1: expected HOST:PORT"},
      {"[serial]\nCOM1 = fd 3 ssh\n", "m.ini:2: COM1: expected fd N or fd N telnet"},
      {"[serial]\nCOM1 = fd x telnet\n", "m.ini:2: COM1: bad value 'x'"},
      {"[serial]\nCOM1 = door32 5\n", "m.ini:2: COM1: door32 takes no argument"},
      {"[dos]\nmemory = 1024\n", "m.ini:2: memory: bad value '1024' (expected 64..640)"},
      {"[dos]\nversion = six\n", "m.ini:2: version: bad version 'six'"},
      {"[dos]\nps2 = maybe\n", "m.ini:2: ps2: bad value 'maybe' (expected yes or no)"},
      {"[dos]\ncolour = red\n", "m.ini:2: colour: unknown key"},
      {"[dos]\nprogram = DOORS\\TANDREL.EXE\n", "m.ini:2: program: expected a full DOS path"},
      {"[dos]\nprogram = /srv/bbs/doors/\n", "m.ini:2: program: expected a full DOS path"},
      {"[ems]\nkilobytes = 100\n", "m.ini:2: kilobytes: EMS comes in 16-kilobyte pages"},
      {"[exec]\nmemory = 641\n", "m.ini:2: memory: bad value '641' (expected 0..640)"},
      {"[exec]\nhost variables = A=B\n", "m.ini:2: host variables: bad variable name 'A=B'"},
      {"[exec]\nquiet after run = 0\n",
       "m.ini:2: quiet after run: bad value '0' (expected 1..2000)"},
      {"[exec]\nquiet after run = 2001\n",
       "m.ini:2: quiet after run: bad value '2001' (expected 1..2000)"},
      {"[console]\nmode = fancy\n", "m.ini:2: mode: bad value 'fancy' (terminal or headless)"},
      {"C = /srv\n", "m.ini:1: C: key outside a section"},
      {"[dos]\nversion\n", "m.ini:2: version: expected KEY = VALUE"},
      {"[dos]\nmemory = 512\n\nMemory = 600\n",
       "m.ini:4: Memory: given twice in [dos] (first on line 2)"},
      {"[drives]\nC = /a\nc: = /b\n", "m.ini:3: c:: given twice in [drives] (first on line 2)"},
      {"[serial]\nCOM1 = fd 3\nCOM1.uart = 16450\ncom1 = fd 4\n",
       "m.ini:4: com1: given twice in [serial] (first on line 2)"},
      {"[ems]\nkilobytes = 16\n[dos]\n[ems]\nkilobytes = 32\n",
       "m.ini:5: kilobytes: given twice in [ems] (first on line 2)"},
      {"[environment]\nPATH = C:\\\npath = D:\\\n",
       "m.ini:3: path: given twice in [environment] (first on line 2)"},
      {"[dos]\ncol\x1b[2Jour = red\n", "m.ini:2: col?[2Jour: unknown key"},
  };
  for (const Case& c : cases) {
    try {
      ParseMachineFile(c.text, "m.ini");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const MachineFileError& error) {
      // With a start position of 0, rfind gives 0 only when the message begins with the wanted
      // text; whatever follows it is not checked.
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u)
          << "got: " << error.what() << "\nwanted: " << c.message;
    }
  }
}

}  // namespace
}  // namespace pc
