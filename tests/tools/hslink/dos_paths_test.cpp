/*
 * Tests how DOS names are turned into host files and which of them may be sent. Temporary
 * directories serve as drives C and D, and the tests fill them with files, links and send lists
 * before asking for a path or a plan. A plan resolves the names through the drives and splits them
 * into host files to send and problems to report. The last test checks that a machine file can be
 * read without its serial section.
 */
#include "hslink/dos_paths.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "host_files.h"
#include "hslink/send_plan.h"
#include "sim_machine.h"

namespace hslink {
namespace {

class DosPathsTest : public ::testing::Test {
 protected:
  DosPathsTest() {
    machine_.drives['C'] = drive_.path().string();
    machine_.drives['D'] = other_.path().string();
  }

  sim::TempDirectory drive_;
  sim::TempDirectory other_;
  pc::MachineConfig machine_;
};

TEST_F(DosPathsTest, MapsDrivesCaseAndAliasesAsTheDoorSeesThem) {
  drive_.Write("files/area1/Game.zip", "g");
  drive_.Write("files/area1/A long name.txt", "l");
  other_.Write("X.TXT", "x");
  DosPaths paths(machine_);
  EXPECT_EQ(paths.HostPathOf("C:\\FILES\\AREA1\\GAME.ZIP"),
            (drive_.path() / "files/area1/Game.zip").string());
  EXPECT_EQ(paths.HostPathOf("c:/files/area1/game.zip"),
            (drive_.path() / "files/area1/Game.zip").string());
  // The alias drops the blanks and keeps six letters before the number, so \"A long name.txt\"
  // becomes ALONGN~1.TXT.
  EXPECT_EQ(sim::ReadHostFile(*paths.HostPathOf("C:\\FILES\\AREA1\\ALONGN~1.TXT")), "l");
  EXPECT_EQ(paths.HostPathOf("D:\\X.TXT"), (other_.path() / "X.TXT").string());
  // ".." stops at the drive's root; an unmapped drive names nothing.
  EXPECT_EQ(paths.HostPathOf("D:\\..\\..\\X.TXT"), (other_.path() / "X.TXT").string());
  EXPECT_FALSE(paths.HostPathOf("Q:\\X.TXT"));
}

TEST(ListLines, TakesCrLfAndLfLinesAndSkipsBlankOnes) {
  EXPECT_EQ(ListLines("C:\\A\\ONE.ZIP\r\nC:\\A\\TWO.ZIP\r\n"),
            (std::vector<std::string>{"C:\\A\\ONE.ZIP", "C:\\A\\TWO.ZIP"}));
  // Blanks around a name are trimmed, and a DOS end-of-file mark, 1Ah, does not count as a line.
  EXPECT_EQ(ListLines("  ONE  \n\r\n\n\x1a"), (std::vector<std::string>{"ONE"}));
  EXPECT_EQ(ListLines("LAST WITHOUT END"), (std::vector<std::string>{"LAST WITHOUT END"}));
  EXPECT_TRUE(ListLines("").empty());
}

TEST_F(DosPathsTest, SendPlanNamesWhatCannotBeSentAndSendsTheRestOnce) {
  drive_.Write("files/ONE.ZIP", "1");
  drive_.Write("files/TWO.ZIP", "2");
  // The file is there just to create the directory SUB, which the list then names.
  drive_.Write("files/SUB/.keep", "");
  drive_.Write("door/FILES.2GO",
               "C:\\FILES\\ONE.ZIP\r\nC:\\FILES\\GONE.ZIP\r\nC:\\FILES\\SUB\r\n"
               "c:\\files\\one.zip\r\nC:\\FILES\\TWO.ZIP\r\n");
  CommandLine line;
  line.sendLists = {"C:\\DOOR\\FILES.2GO", "C:\\DOOR\\MISSING.2GO"};
  line.sendFiles = {"C:\\FILES\\TWO.ZIP"};
  SendPlan plan = PlanSends(line, DosPaths(machine_));
  // ONE.ZIP is listed twice in different case and TWO.ZIP comes from both the list and the command
  // line; each is sent once, at its first place.
  EXPECT_EQ(plan.hostFiles, (std::vector<std::string>{(drive_.path() / "files/ONE.ZIP").string(),
                                                      (drive_.path() / "files/TWO.ZIP").string()}));
  // Problems keep the order in which they were met, and neither a bad entry nor an unreadable list
  // stops the rest.
  EXPECT_EQ(plan.problems, (std::vector<std::string>{
                               "C:\\FILES\\GONE.ZIP: no such file",
                               "C:\\FILES\\SUB: not a file, refused",
                               "C:\\DOOR\\MISSING.2GO: the send list cannot be read",
                           }));
}

// A send list planted by someone else names whatever it likes; only regular
// files inside the drives go to the caller, and the list itself must be one.
TEST_F(DosPathsTest, SendPlanRefusesWhatLiesOutsideTheDrives) {
  sim::TempDirectory outside;
  outside.Write("SECRET.DAT", "host secret");
  drive_.Write("files/OK.ZIP", "ok");
  std::filesystem::create_symlink(outside.path() / "SECRET.DAT", drive_.path() / "files/LINK.ZIP");
  // Here the link is a directory in the middle of the path, so checking the last part of a name
  // alone would not notice it.
  std::filesystem::create_symlink(outside.path(), drive_.path() / "files/OUT");
  std::filesystem::create_symlink("/dev/zero", drive_.path() / "files/ZERO.ZIP");
  // Links to a file inside the drive. The plan keeps both names, so two names for one file do not
  // count as a duplicate.
  std::filesystem::create_symlink(drive_.path() / "files/OK.ZIP", drive_.path() / "files/SAME.ZIP");
  // Opening a pipe for reading normally blocks until a writer comes, so it has to be refused by
  // its type.
  ASSERT_EQ(mkfifo((drive_.path() / "files/PIPE.ZIP").c_str(), 0600), 0);
  std::string secret = (outside.path() / "SECRET.DAT").string();
  // The first two entries are plain host paths without a drive letter; they too count as outside
  // the drives.
  drive_.Write("door/PLANTED.LST", secret + "\r\n/dev/zero\r\nC:\\FILES\\LINK.ZIP\r\n" +
                                       "C:\\FILES\\OUT\\SECRET.DAT\r\nC:\\FILES\\ZERO.ZIP\r\n" +
                                       "C:\\FILES\\PIPE.ZIP\r\nC:\\FILES\\SAME.ZIP\r\n" +
                                       "C:\\FILES\\OK.ZIP\r\n");
  // The list itself points outside, and gets the same message as a list that does not exist.
  std::filesystem::create_symlink(outside.path() / "SECRET.DAT", drive_.path() / "door/OUT.LST");

  CommandLine line;
  line.sendLists = {"C:\\DOOR\\PLANTED.LST", "C:\\DOOR\\OUT.LST"};
  line.sendFiles = {secret};
  SendPlan plan = PlanSends(line, DosPaths(machine_));

  // A link that stays inside the drives is an ordinary file.
  EXPECT_EQ(plan.hostFiles, (std::vector<std::string>{(drive_.path() / "files/SAME.ZIP").string(),
                                                      (drive_.path() / "files/OK.ZIP").string()}));
  const std::string outsideDrives = ": outside the machine's drives, refused";
  // Refused names are not merged as sent files are: the first one appears again at the end because
  // the command line names it too.
  EXPECT_EQ(plan.problems, (std::vector<std::string>{
                               secret + outsideDrives,
                               "/dev/zero" + outsideDrives,
                               "C:\\FILES\\LINK.ZIP" + outsideDrives,
                               "C:\\FILES\\OUT\\SECRET.DAT" + outsideDrives,
                               "C:\\FILES\\ZERO.ZIP" + outsideDrives,
                               "C:\\FILES\\PIPE.ZIP: not a file, refused",
                               "C:\\DOOR\\OUT.LST: the send list cannot be read",
                               secret + outsideDrives,
                           }));
}

}  // namespace
}  // namespace hslink

namespace hslink {
namespace {

// The door holds the line its machine file names; the transfer program reads
// the same file for its drives only.
TEST(WithoutSerialSection, DropsTheLineTheDoorHoldsAndKeepsLineNumbers) {
  const std::string text =
      "[drives]\nC = /srv/bbs\n[Serial]\nCOM1 = tty /etc/hostname\n"
      "[environment]\nPATH = C:\\BIN\n";
  // The text as it stands is rejected. With the serial section taken out the same text parses, and
  // the sections on either side keep their values.
  EXPECT_THROW(pc::ParseMachineFile(text, "node1.machine"), pc::MachineFileError);
  pc::MachineConfig machine = pc::ParseMachineFile(WithoutSerialSection(text), "node1.machine");
  EXPECT_EQ(machine.drives.at('C'), "/srv/bbs");
  EXPECT_TRUE(machine.serial.empty());
  ASSERT_EQ(machine.environment.size(), 1u);

  try {
    // The added section is the seventh line of the text. The error must still say 7, so the two
    // serial lines have to be blanked or otherwise kept in the count, not cut out.
    pc::ParseMachineFile(WithoutSerialSection(text + "[bogus]\n"), "node1.machine");
    ADD_FAILURE() << "a bad section after [serial] went unnoticed";
  } catch (const pc::MachineFileError& error) {
    EXPECT_NE(std::string(error.what()).find(":7"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace hslink
