// The line the real door leaves on standard error when it ends over a file it
// could not read or write: the door's own words, then the host places it
// tried, so that a SysOp can tell a wrong drive mapping from a missing file.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "e2e_support.h"
#include "mkbbs/bbs_generator.h"
#include "sim_machine.h"

namespace {

using e2e::ShellQuoted;

struct Ended {
  int exitCode = -1;
  std::string standardError;
};

// A local, headless run of the real door: `keys` on its standard input, the
// door's arguments as given, from `directory`.
Ended RunDoor(const mkbbs::BbsTree& tree, const std::string& keys, const std::string& arguments,
              const std::filesystem::path& directory) {
  std::filesystem::path errors = directory / "stderr.txt";
  std::string command = "cd " + ShellQuoted(directory.string()) + " && printf " +
                        ShellQuoted(keys) +
                        " | TANDREL_MACHINE=" + ShellQuoted(tree.machineFile.string()) + " " +
                        ShellQuoted(TANDREL_BINARY) + " " + arguments + " >/dev/null 2>" +
                        ShellQuoted(errors.string()) + "; echo $?";
  Ended ended;
  ended.exitCode = std::stoi(e2e::Shell(command));
  ended.standardError = e2e::ReadHostFile(errors);
  return ended;
}

TEST(AbortPlaces, EachUnreadableFileIsNamedWithTheHostPathsTried) {
  const std::string local = " '/DAT=C:\\SF\\' /L";
  const struct {
    const char* name;
    std::function<void(const mkbbs::BbsTree&)> breakTree;
    std::string keys;
    std::string arguments;
    int exitCode;
    // The standard error expected, with ROOT for the host directory of drive C:.
    std::string expected;
  } cases[] = {
      {"no drop file in the directory /DAT names",
       [](const mkbbs::BbsTree& tree) {
         std::filesystem::remove(tree.HostPath("C:\\SF\\SFDOORS.DAT"));
       },
       "", local, 2,
       "tandrel: Unable to read door data file!  Aborting!!!  (no drop file in ROOT/SF/)\n"},
      {"a /DAT directory that does not exist", [](const mkbbs::BbsTree&) {}, "",
       " '/DAT=C:\\SF\\NODE9\\' /L", 2,
       "tandrel: Unable to read door data file!  Aborting!!!  (ROOT/SF/NODE9/: no such "
       "directory)\n"},
      {"no configuration file anywhere the door looks",
       [](const mkbbs::BbsTree& tree) {
         std::filesystem::remove(tree.HostPath("C:\\DOORS\\TANDREL\\TANDREL.CFG"));
       },
       "", local + " '/C=NODE1.CFG'", 1,
       "tandrel: Unable to read door configuration file!  Aborting!!!  (looked for "
       "ROOT/NODE1.CFG, ROOT/DOORS/TANDREL/NODE1.CFG, ROOT/BIN/NODE1.CFG)\n"},
      {"no file area file",
       [](const mkbbs::BbsTree& tree) {
         std::filesystem::remove(tree.HostPath("C:\\SF\\SFFAREA.DAT"));
       },
       "", local, 1,
       "tandrel: Unable to read file area data file!  Aborting!!!  (ROOT/SF/SFFAREA.DAT: not "
       "found)\n"},
      {"an empty file area file",
       [](const mkbbs::BbsTree& tree) {
         std::filesystem::resize_file(tree.HostPath("C:\\SF\\SFFAREA.DAT"), 0);
       },
       "", local, 1,
       "tandrel: Unable to read file area data file!  Aborting!!!  (ROOT/SF/SFFAREA.DAT: cannot "
       "be read)\n"},
      {"no event file",
       [](const mkbbs::BbsTree& tree) {
         std::filesystem::remove(tree.HostPath("C:\\SF\\SFEVENTS.DAT"));
       },
       "", local, 1,
       "tandrel: Unable to read Spitfire Events file.  Aborting!  (ROOT/SF/SFEVENTS.DAT: not "
       "found)\n"},
      {"the door's directory list cannot be put in place",
       [](const mkbbs::BbsTree& tree) {
         std::filesystem::create_directories(tree.HostPath("C:\\DOORS\\TANDREL\\FILEDIRS.LIS"));
       },
       "", local, 1,
       "tandrel: Unable to create file directory listing.  Aborting!  "
       "(ROOT/DOORS/TANDREL/FILEDIRS.LIS: cannot be written)\n"},
      {"the send list cannot be written in the door's directory",
       [](const mkbbs::BbsTree& tree) {
         std::filesystem::create_directories(tree.HostPath("C:\\DOORS\\TANDREL\\FILES01.2GO"));
       },
       "s\r", local, 1,
       "tandrel: An error occurred creating the download listing!  Aborting!!!  "
       "(ROOT/DOORS/TANDREL/FILES01.2GO: cannot be written)\n"},
      {"no transfer program on the PATH", [](const mkbbs::BbsTree&) {}, "s\r", local, 1,
       "tandrel: Can't find HSLINK.EXE on the PATH.  Aborting!!!  (looked for ROOT/HSLINK.EXE, "
       "ROOT/DOORS/TANDREL/HSLINK.EXE, ROOT/BIN/HSLINK.EXE)\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    sim::TempDirectory work;
    // No transfer program is linked: a case that needs one is the last.
    mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path() / "bbs", e2e::SampleBbsOptions());
    test.breakTree(tree);
    Ended ended = RunDoor(tree, test.keys, test.arguments, tree.driveRoot);
    std::string expected = test.expected;
    const std::string root = std::filesystem::absolute(tree.driveRoot).lexically_normal().string();
    for (size_t at; (at = expected.find("ROOT")) != std::string::npos;) {
      expected.replace(at, 4, root);
    }
    EXPECT_EQ(ended.exitCode, test.exitCode);
    EXPECT_EQ(ended.standardError, expected);
  }
}

// Started by hand in a directory without a drop file, the door says where
// the switches are told, besides where it looked.
TEST(AbortPlaces, ARunWithoutSwitchesPointsToTheHelp) {
  sim::TempDirectory work;
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path() / "bbs", e2e::SampleBbsOptions());
  Ended bare = RunDoor(tree, "", "", tree.HostPath("C:\\FILES\\"));
  EXPECT_EQ(bare.exitCode, 2);
  std::string root = std::filesystem::absolute(tree.driveRoot).lexically_normal().string();
  EXPECT_EQ(bare.standardError,
            "tandrel: Unable to read door data file!  Aborting!!!  (no drop file in " + root +
                "/FILES/)\n"
                "tandrel: The BBS names the drop file's directory with /DAT=; `tandrel --help` "
                "shows the switches\n");
  // A BBS's command line gets no such hint.
  std::filesystem::remove(tree.HostPath("C:\\SF\\SFDOORS.DAT"));
  Ended started = RunDoor(tree, "", "'/DAT=C:\\SF\\'", tree.driveRoot);
  EXPECT_EQ(started.standardError.find("--help"), std::string::npos) << started.standardError;
}

// Uploads that cannot be copied to DEST= stay in the door's directory; a
// DEST= that is not there is named before a caller's upload goes astray.
TEST(AbortPlaces, AMissingUploadDirectoryIsNamed) {
  sim::TempDirectory work;
  mkbbs::BbsOptions options = e2e::SampleBbsOptions();
  options.configKeys = {"DEST=C:\\FILES\\NOWHERE"};
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path() / "bbs", options);
  Ended ended = RunDoor(tree, "q", "'/DAT=C:\\SF\\' /L", tree.driveRoot);
  EXPECT_EQ(ended.exitCode, 0);
  std::string root = std::filesystem::absolute(tree.driveRoot).lexically_normal().string();
  EXPECT_EQ(ended.standardError, "tandrel: DEST=C:\\FILES\\NOWHERE\\ (" + root +
                                     "/FILES/NOWHERE/): no such directory; uploads go to "
                                     "C:\\DOORS\\TANDREL\\UPLOADS\\\n");

  // The directory mkbbs makes is there: nothing to say.
  sim::TempDirectory good;
  mkbbs::BbsTree plain = mkbbs::GenerateBbsDirectory(good.path() / "bbs", e2e::SampleBbsOptions());
  EXPECT_EQ(RunDoor(plain, "q", "'/DAT=C:\\SF\\' /L", plain.driveRoot).standardError, "");
}

}  // namespace
