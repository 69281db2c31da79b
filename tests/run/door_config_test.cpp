/*
 * Checks how the door's settings are read, first line by line and then from a whole file. The
 * ApplyConfigLine tests apply lines to a fresh DoorConfig and compare the result field by field
 * with the defaults plus the expected changes. The ReadDoorConfig tests use a simulated machine to
 * check where the file is looked for, how its lines are split and cut, and which lines leave a
 * notice for the SysOp.
 */
#include "run/door_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_machine.h"

namespace run {
namespace {

// The lines are applied in order to one config, so a case can show a later line replacing an
// earlier one. The expected value is the whole config, which also catches a key that changes a
// field it should not.
struct ConfigCase {
  std::vector<std::string> lines;
  DoorConfig expected;
};

DoorConfig Defaults() {
  return DoorConfig{};
}

// Starts from the defaults, so a case names just the fields that differ. It takes a plain function
// pointer, which a lambda converts to only if it captures nothing.
DoorConfig With(void (*change)(DoorConfig&)) {
  DoorConfig config;
  change(config);
  return config;
}

// Comparing the fields one by one makes a failure name the setting that is off. A field added to
// DoorConfig has to be added here too, or an unwanted change to it goes unnoticed.
void ExpectSame(const DoorConfig& actual, const DoorConfig& expected) {
  EXPECT_EQ(actual.BbsName, expected.BbsName);
  EXPECT_EQ(actual.LogFileName, expected.LogFileName);
  EXPECT_EQ(actual.UploadDirectory, expected.UploadDirectory);
  EXPECT_EQ(actual.NoBeep, expected.NoBeep);
  EXPECT_EQ(actual.AllowLogoff, expected.AllowLogoff);
  EXPECT_EQ(actual.DupeCheck, expected.DupeCheck);
  EXPECT_EQ(actual.FreeDownloads, expected.FreeDownloads);
  EXPECT_EQ(actual.SwapOut, expected.SwapOut);
  EXPECT_EQ(actual.ArchiveDescriptions, expected.ArchiveDescriptions);
  EXPECT_EQ(actual.UploadTest, expected.UploadTest);
  EXPECT_EQ(actual.UploadTestSeconds, expected.UploadTestSeconds);
}

TEST(ApplyConfigLine, KeysAndTheirValues) {
  // Several keys may share a line, and a semicolon starts a remark. LOG and DEST values are turned
  // to upper case while a BBS name stays as typed. DEST gets a closing backslash unless it ends in
  // a slash or a colon. After 75 blanks NOSWAP would end at column 81 and is cut; after 73 it ends
  // at 79 and counts. Names are cut at 50 characters, and a directory at 67 with no backslash
  // added.
  const ConfigCase cases[] = {
      {{"BBS=The Night Owl BBS ; our name"},
       With([](DoorConfig& c) { c.BbsName = "The Night Owl BBS"; })},
      {{"LOG=C:\\SF\\DOORS.LOG"}, With([](DoorConfig& c) { c.LogFileName = "C:\\SF\\DOORS.LOG"; })},
      {{"DEST=c:\\sf\\uploads"},
       With([](DoorConfig& c) { c.UploadDirectory = "C:\\SF\\UPLOADS\\"; })},
      {{"DEST=D:"}, With([](DoorConfig& c) { c.UploadDirectory = "D:"; })},
      {{"DEST=c:/up/"}, With([](DoorConfig& c) { c.UploadDirectory = "C:/UP/"; })},
      {{"log=c:\\my logs\\door.log"},
       With([](DoorConfig& c) { c.LogFileName = "C:\\MY LOGS\\DOOR.LOG"; })},
      {{"; NOSWAP"}, Defaults()},
      {{"NoBeep"}, With([](DoorConfig& c) { c.NoBeep = true; })},
      {{"NOBEEP ; and NOSWAP"}, With([](DoorConfig& c) { c.NoBeep = true; })},
      {{"bbs=my little board"}, With([](DoorConfig& c) { c.BbsName = "my little board"; })},
      {{"BBS=    "}, Defaults()},
      {{"BBS=First", "BBS=Second"}, With([](DoorConfig& c) { c.BbsName = "Second"; })},
      {{"NOLOGOFF NODUPCHK FREEDL NOSWAP"}, With([](DoorConfig& c) {
         c.AllowLogoff = false;
         c.DupeCheck = false;
         c.FreeDownloads = true;
         c.SwapOut = false;
       })},
      {{"Some words that are no key", ""}, Defaults()},
      // Only the first 79 characters of a line count.
      {{std::string(75, ' ') + "NOSWAP"}, Defaults()},
      {{std::string(73, ' ') + "NOSWAP"}, With([](DoorConfig& c) { c.SwapOut = false; })},
      {{"BBS=" + std::string(60, 'x')},
       With([](DoorConfig& c) { c.BbsName = std::string(50, 'x'); })},
      {{"DEST=" + std::string(70, 'a')},
       With([](DoorConfig& c) { c.UploadDirectory = std::string(67, 'A'); })},
  };
  for (const ConfigCase& test : cases) {
    // Puts the case's first line into the failure message, since the checks themselves are made in
    // ExpectSame.
    SCOPED_TRACE(test.lines.front());
    DoorConfig config;
    for (const std::string& line : test.lines) ApplyConfigLine(config, line);
    ExpectSame(config, test.expected);
  }
}

// The keys of the file bases of later years count only at the start of a
// line, and a TEST= line is that key alone.
TEST(ApplyConfigLine, ArchiveDescriptionAndUploadTestKeys) {
  // This line has 86 characters and is kept whole, so the limit of 79 does not hold for TEST=.
  const std::string longTest =
      "TEST=/srv/bbs/bin/scanner --database /srv/bbs/share/signatures "
      "--quiet --no-summary %f";
  // DIZ must be a word of its own, but other keys may follow it. Words such as nobeep inside a
  // TEST= command set nothing, the command keeps its letter case, and an empty TEST= clears an
  // earlier one. TESTTIME takes whole numbers from 1 to 86400; for 0, 86401, -5, 12s or no value
  // the default stays.
  const ConfigCase cases[] = {
      {{"DIZ"}, With([](DoorConfig& c) { c.ArchiveDescriptions = true; })},
      {{"  diz   ; list FILE_ID.DIZ"}, With([](DoorConfig& c) { c.ArchiveDescriptions = true; })},
      {{"; DIZ"}, Defaults()},
      {{"BBS=The Dizzy DIZ"}, With([](DoorConfig& c) { c.BbsName = "The Dizzy DIZ"; })},
      {{"DIZZY"}, Defaults()},
      {{"DIZ NOSWAP"}, With([](DoorConfig& c) {
         c.ArchiveDescriptions = true;
         c.SwapOut = false;
       })},
      {{"TEST=/usr/bin/Scan --Quiet %f ; the virus scan"},
       With([](DoorConfig& c) { c.UploadTest = "/usr/bin/Scan --Quiet %f"; })},
      {{"test= C:\\Bin\\Check.Exe"},
       With([](DoorConfig& c) { c.UploadTest = "C:\\Bin\\Check.Exe"; })},
      {{longTest}, With([](DoorConfig& c) {
         c.UploadTest =
             "/srv/bbs/bin/scanner --database /srv/bbs/share/signatures --quiet "
             "--no-summary %f";
       })},
      {{"TEST=/opt/nobeep/noswap-dest=check"},
       With([](DoorConfig& c) { c.UploadTest = "/opt/nobeep/noswap-dest=check"; })},
      {{"TEST=/bin/scan", "TEST="}, Defaults()},
      {{"TESTTIME=15"}, With([](DoorConfig& c) { c.UploadTestSeconds = 15; })},
      {{"TestTime= 86400 ; a day"}, With([](DoorConfig& c) { c.UploadTestSeconds = 86400; })},
      {{"TESTTIME=0"}, Defaults()},
      {{"TESTTIME=86401"}, Defaults()},
      {{"TESTTIME=12s"}, Defaults()},
      {{"TESTTIME="}, Defaults()},
      {{"TESTTIME=-5"}, Defaults()},
  };
  for (const ConfigCase& test : cases) {
    SCOPED_TRACE(test.lines.front());
    DoorConfig config;
    for (const std::string& line : test.lines) ApplyConfigLine(config, line);
    ExpectSame(config, test.expected);
  }
}

TEST(ApplyConfigLine, ControlBytesAndHighCharactersAreJustText) {
  DoorConfig config;
  // The length 15 takes in the literal's closing zero byte after its 14 characters. The \x01
  // before the name and the tab and zero after it are trimmed, while \xE1 and \x7F stay.
  ApplyConfigLine(config, std::string("BBS=\x01\xE1 Board\x7F\t", 15));
  // The length is given because the text starts with zero bytes; without it the string would end
  // before the first one and be empty.
  ApplyConfigLine(config, std::string("\0\0NOBEEP", 8));
  EXPECT_EQ(config.BbsName, "\xE1 Board\x7F");
  EXPECT_TRUE(config.NoBeep);
}

// An empty switch value stands for the default name, and a longer name is cut at 79 characters.
TEST(ConfigFileName, TheSwitchValueOrTheDefault) {
  EXPECT_EQ(ConfigFileNameFrom(""), "TANDREL.CFG");
  EXPECT_EQ(ConfigFileNameFrom("D:\\DOOR CFG\\X.CFG"), "D:\\DOOR CFG\\X.CFG");
  EXPECT_EQ(ConfigFileNameFrom(std::string(90, 'A')), std::string(79, 'A'));
}

// Gives each test its own simulated machine with a current directory and a PATH, so files written
// by one test cannot be found by another.
class ReadDoorConfigTest : public ::testing::Test {
 protected:
  ReadDoorConfigTest() : sim_(Options()) {}

  // Static because it is called while sim_ is still being built.
  static sim::SimOptions Options() {
    sim::SimOptions options;
    // The PATH holds an empty entry between its two semicolons, and its last entry ends in a
    // backslash. The search has to get past the first and join a file name to the second
    // correctly.
    options.machineFile = "[environment]\nPATH = C:\\BIN;;C:\\TOOLS\\\n";
    options.currentDirectory = "C:\\WORK";
    return options;
  }

  bool Read(const std::string& name, DoorConfig& config) {
    return ReadDoorConfig(sim_.machine(), name, "C:\\DOORS\\", config);
  }

  sim::SimMachine sim_;
};

TEST_F(ReadDoorConfigTest, FoundAsNamedInTheDoorsDirectoryOrOnThePath) {
  struct Place {
    std::string hostFile;
    std::string name;
  };
  const Place places[] = {
      {"WORK/TANDREL.CFG", "TANDREL.CFG"},  // the current directory
      {"ELSEWHERE/NODE.CFG", "C:\\ELSEWHERE\\NODE.CFG"},
      {"DOORS/TANDREL.CFG", "TANDREL.CFG"},  // the door's own directory
      {"TOOLS/TANDREL.CFG", "TANDREL.CFG"},  // the second PATH entry
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.hostFile);
    // The file holds its own path as the BBS name, so the value read back tells which place it
    // came from.
    sim_.drive().Write(place.hostFile, "BBS=" + place.hostFile + "\r\n");
    DoorConfig config;
    ASSERT_TRUE(Read(place.name, config));
    EXPECT_EQ(config.BbsName, place.hostFile);
    // Without this the file in WORK would be found again in the later rounds, and the other places
    // would not be tested.
    std::filesystem::remove(sim_.root() / place.hostFile);
  }
}

// First the door's directory must win over the PATH, with no file in the current directory; then a
// file is added there and must win over both.
TEST_F(ReadDoorConfigTest, TheCurrentDirectoryComesBeforeTheDoorsAndThePath) {
  sim_.drive().Write("TOOLS/TANDREL.CFG", "BBS=path\r\n");
  sim_.drive().Write("DOORS/TANDREL.CFG", "BBS=door\r\n");
  DoorConfig config;
  ASSERT_TRUE(Read("TANDREL.CFG", config));
  EXPECT_EQ(config.BbsName, "door");
  sim_.drive().Write("WORK/TANDREL.CFG", "BBS=current\r\n");
  ASSERT_TRUE(Read("TANDREL.CFG", config));
  EXPECT_EQ(config.BbsName, "current");
}

// A directory that bears the file's name does not count as the file, and an empty name finds
// nothing.
TEST_F(ReadDoorConfigTest, MissingFilesAndDirectoriesAreNotFound) {
  std::filesystem::create_directories(sim_.root() / "DOORS" / "TANDREL.CFG");
  DoorConfig config;
  EXPECT_FALSE(Read("TANDREL.CFG", config));
  EXPECT_FALSE(Read("", config));
}

// An empty file still counts as found: the read succeeds although nothing is set.
TEST_F(ReadDoorConfigTest, AnEmptyFileLeavesTheDefaults) {
  sim_.drive().Write("DOORS/TANDREL.CFG", "");
  DoorConfig config;
  ASSERT_TRUE(Read("TANDREL.CFG", config));
  ExpectSame(config, DoorConfig{});
}

// The rest of an overlong line must be dropped and not read as a line of its own, or its NOSWAP
// would take effect. The other lines show that a bare line feed ends a line and that the last line
// needs no ending.
TEST_F(ReadDoorConfigTest, AWholeFileWithLongLinesAndNoLastLineEnd) {
  sim_.drive().Write("DOORS/TANDREL.CFG",
                     "BBS=Board\r\n" + std::string(10000, 'z') + "NOSWAP\r\nLOG=C:\\L.LOG\nNOBEEP");
  DoorConfig config;
  ASSERT_TRUE(Read("TANDREL.CFG", config));
  EXPECT_EQ(config.BbsName, "Board");
  EXPECT_TRUE(config.SwapOut);  // past the 79 characters that count
  EXPECT_EQ(config.LogFileName, "C:\\L.LOG");
  EXPECT_TRUE(config.NoBeep);
}

// The command has 222 characters and grows to 322 with the b's, so the cut at 250 keeps 28 of
// them. The cut leaves no notice, and the TESTTIME line after it is still read.
TEST_F(ReadDoorConfigTest, AnUploadTestLongerThanTheOtherLines) {
  const std::string test = "/srv/bbs/bin/check " + std::string(200, 'a') + " %f";
  sim_.drive().Write("DOORS/TANDREL.CFG",
                     "DIZ\r\nTEST=" + test + std::string(100, 'b') + "\r\nTESTTIME=5\r\n");
  DoorConfig config;
  ASSERT_TRUE(Read("TANDREL.CFG", config));
  EXPECT_TRUE(config.ArchiveDescriptions);
  EXPECT_EQ(config.UploadTest, (test + std::string(100, 'b')).substr(0, 250));
  EXPECT_EQ(config.UploadTestSeconds, 5);
  EXPECT_TRUE(sim_.machine().endNotices().empty());
}

// Lines that hold no key are ignored, as ever, but the SysOp hears of each:
// a misspelt NOSWAP would otherwise go unnoticed.
TEST_F(ReadDoorConfigTest, EachLineWithoutAKeyLeavesOneNotice) {
  sim_.drive().Write("DOORS/TANDREL.CFG",
                     "; the Night Owl's door\r\n"
                     "BBS=Night Owl\r\n"
                     "   \r\n"
                     "NOSWPA\r\n"
                     "  Dest c:\\up ; no equals sign\r\n"
                     "NOBEEP NOSWPA\r\n" +
                         std::string(100, 'z') + "\r\n");
  DoorConfig config;
  ASSERT_TRUE(Read("TANDREL.CFG", config));
  EXPECT_TRUE(config.NoBeep);
  const std::string ignored = ": unknown keyword, line ignored";
  EXPECT_EQ(
      sim_.machine().endNotices(),
      (std::vector<std::string>{"C:\\DOORS\\TANDREL.CFG:4: NOSWPA" + ignored,
                                "C:\\DOORS\\TANDREL.CFG:5: Dest" + ignored,
                                "C:\\DOORS\\TANDREL.CFG:7: " + std::string(79, 'z') + ignored}));
}

}  // namespace
}  // namespace run
