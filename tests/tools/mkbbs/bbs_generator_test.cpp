/*
 * Checks the generator of sample bulletin boards: the tree it writes, the drop files and machine
 * file that go with it, the command lines it prints and the arguments it takes. Most tests build a
 * board in a temporary directory, then compare the returned BbsTree with what is on disk. Tree
 * paths are DOS paths, so they go through HostPath before the host's file calls can use them. Some
 * results are read back by the consuming side's own code, such as LoadDropFile and
 * ParseMachineFile, and one printed command is run by a real shell.
 */
#include "mkbbs/bbs_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "bbs/drop_file.h"
#include "bbs/real48.h"
#include "host_files.h"
#include "mkbbs/arguments.h"
#include "mkbbs/output_directory.h"
#include "mkbbs/transfer_program.h"
#include "pc/machine_file.h"
#include "sim_machine.h"

namespace mkbbs {
namespace {

using sim::ReadHostFile;
using sim::WriteHostFile;

// Every file of a tree, by relative path, with its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
  // A sorted map makes two snapshots comparable whatever order the host lists the directories in.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    // Only regular files are recorded, so a difference in empty directories alone would not show.
    if (entry.is_regular_file()) {
      // The key is relative to the root, since trees built in different temporary directories
      // would otherwise never compare equal.
      files[std::filesystem::relative(entry.path(), root).string()] = ReadHostFile(entry.path());
    }
  }
  return files;
}

TEST(EncodeReal48, RoundTripsThroughTheDoorsDecoder) {
  // Zero gets a tolerance of zero, so it must come back exactly. For the others the margin grows
  // with the value: 0.1 may be off by 1e-12, far more than the rounding of a 39-bit fraction
  // causes.
  for (double value : {0.0, 1.0, -1.0, 0.5, 1.5, 2.25, 14400.0, 86399.0, 0.1, -123456.789}) {
    auto bytes = EncodeReal48(value);
    // 39 bits of fraction: exact for the values a BBS stores, close for the rest.
    EXPECT_NEAR(bbs::DecodeReal48(bytes), value, std::fabs(value) * 1e-11) << value;
  }
}

TEST(GenerateBbs, TheSameSeedGivesTheSameTree) {
  sim::TempDirectory first, second, third;
  // One options object serves the three runs and only the seed changes, so a difference in the
  // third tree can come from nothing else.
  BbsOptions options;
  options.seed = 42;
  options.areas = 12;
  options.listingLines = 20;
  GenerateBbs(first.path(), options);
  GenerateBbs(second.path(), options);
  options.seed = 43;
  GenerateBbs(third.path(), options);
  EXPECT_EQ(Snapshot(first.path()), Snapshot(second.path()));
  EXPECT_NE(Snapshot(first.path()), Snapshot(third.path()));
}

TEST(GenerateBbs, BuildsWhatTheTestsRelyOn) {
  sim::TempDirectory drive;
  BbsOptions options;
  options.areas = 8;
  options.filesPerArea = 30;
  options.listingLines = 40;
  BbsTree tree = GenerateBbs(drive.path(), options);
  ASSERT_EQ(tree.areas.size(), 8u);
  // Each flag records a variation that the tests need somewhere in the tree. They are gathered
  // with |= over the areas, so it does not matter which area shows which case.
  bool emptyArea = false, kindOne = false, noSlash = false, marks = false, plainSize = false;
  for (const GeneratedArea& area : tree.areas) {
    emptyArea |= area.files.empty();
    kindOne |= area.fields.listingKind == 1;
    noSlash |= area.fields.directory.back() != '\\';
    // The requested count is a minimum here; an area may have more listing lines than were asked
    // for.
    EXPECT_GE(area.listingLines.size(), 40u);
    std::string listing = ReadHostFile(tree.HostPath(area.listingPath));
    marks |= listing.find('\x02') != std::string::npos;
    for (const GeneratedFile& file : area.files) {
      // The name is appended directly, so area.directory must end in a backslash even where
      // fields.directory, checked above, comes without one.
      auto path = tree.HostPath(area.directory + file.name);
      ASSERT_TRUE(std::filesystem::exists(path)) << path;
      EXPECT_EQ(std::filesystem::file_size(path), static_cast<uintmax_t>(file.size));
      // A size below 1000 has no comma in either style and would set plainSize without proving
      // anything.
      if (file.size >= 1000) {
        // 21 characters take in the 12-column name and the 9-column size and stop before the date
        // and description, where a comma would mislead the check. If the name is not in the
        // listing, find gives npos and substr throws, which fails the test.
        std::string line = listing.substr(listing.find(file.name), 21);
        plainSize |= line.find(',') == std::string::npos;
      }
    }
  }
  EXPECT_TRUE(emptyArea) << "no area without files";
  EXPECT_TRUE(kindOne) << "no area whose listing is SFFILES.<number>";
  EXPECT_TRUE(noSlash) << "no area directory without its closing backslash";
  EXPECT_TRUE(marks) << "no listing with continuation marks";
  EXPECT_TRUE(plainSize) << "no listing line with a size written without commas";
  // The same file name opens the first two areas, which gives a duplicate search something to
  // find. Calling front() also requires that neither of these is the empty area.
  EXPECT_EQ(tree.areas[1].files.front().name, tree.areas[0].files.front().name);
  EXPECT_EQ(std::filesystem::file_size(tree.HostPath(tree.bbsDirectory + "SFEVENTS.DAT")), 117u);
  // One record of 256 bytes per area, so 8 areas make 2048 bytes.
  EXPECT_EQ(std::filesystem::file_size(tree.HostPath(tree.bbsDirectory + "SFFAREA.DAT")), 8u * 256);
  EXPECT_EQ(ReadHostFile(tree.HostPath(tree.doorDirectory + "TANDREL.CFG")),
            "; Tandrel door configuration\r\nBBS=The Sample Board\r\nDEST=C:\\FILES\\UPLOADS\r\n");
}

TEST(GenerateBbs, QueueAreasShowTheCasesTheQueueDialoguesNeed) {
  sim::TempDirectory drive;
  BbsOptions options;
  // Only this switch departs from the defaults, so the checks below also depend on the default
  // caller and area count.
  options.queueAreas = true;
  BbsTree tree = GenerateBbs(drive.path(), options);
  const GeneratedArea& first = tree.areas.front();
  const GeneratedFile& shared = first.files.front();
  EXPECT_EQ(first.fields.accessLevel, 0);
  EXPECT_EQ(shared.size, 12345);
  // The second area holds its own copy under the same name and with the same size, not just a
  // listing line that mentions it.
  EXPECT_EQ(std::filesystem::file_size(tree.HostPath(tree.areas[1].directory + shared.name)),
            12345u);
  std::string listing = ReadHostFile(tree.HostPath(first.listingPath));
  // The first listing line is compared whole: the name padded to 12 columns, the size
  // right-aligned in 9, then the date and the description. The two further display lines follow in
  // the same stored line, each behind a \x02 mark. The padding is computed as 12 minus the name's
  // length, so the name must not be longer than 12.
  EXPECT_EQ(listing.substr(0, listing.find("\r\n")),
            shared.name + std::string(12 - shared.name.size(), ' ') +
                "   12,345  03-07-94  Shared by two areas\x02Second display line\x02Third display "
                "line");
  // The last area asks for a higher level than the caller has, yet is visible to everyone, so a
  // caller can see it without having the level for it.
  const AreaFields& closed = tree.areas.back().fields;
  EXPECT_TRUE(closed.accessLevel > options.caller.securityLevel && !closed.exactLevel &&
              closed.visibleToAll);
}

TEST(GenerateBbs, BuildsAnAreaAtTheLargestScale) {
  sim::TempDirectory drive;
  BbsOptions options;
  options.areas = 1;
  options.filesPerArea = 10000;
  // There are ten times as many listing lines as files, so the count below also covers lines that
  // do not introduce a file.
  options.listingLines = 100000;
  BbsTree tree = GenerateBbs(drive.path(), options);
  const GeneratedArea& area = tree.areas.at(0);
  size_t onDisk = 0;
  for (const auto& entry : std::filesystem::directory_iterator(tree.HostPath(area.directory))) {
    // The comparison adds 1 or 0. SFFILES.BBS is the listing, not a file of the area, and would
    // otherwise spoil the count.
    onDisk += entry.path().filename() != "SFFILES.BBS";
  }
  EXPECT_EQ(onDisk, 10000u);
  std::string listing = ReadHostFile(tree.HostPath(area.listingPath));
  // Counting line feeds also proves that the last line is ended, since an unfinished one would
  // leave 99999.
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 100000);
}

TEST(GenerateBbs, DropFilesOfBothLayoutsLoadAsTheCallerGiven) {
  for (DropLayout layout : {DropLayout::kSpitfire, DropLayout::kDoorSys}) {
    // A fresh machine for each layout keeps the drop file of the first round from being found in
    // the second.
    sim::SimMachine sim;
    BbsOptions options;
    options.layout = layout;
    options.node = 7;
    options.caller.securityLevel = 120;
    // The tree is written straight into the machine's root, so the loader below finds it through
    // the emulated DOS file calls under tree.dropDirectory.
    BbsTree tree = GenerateBbs(sim.root(), options);
    bbs::CallerRecord record;
    bbs::DropFileSource source;
    // Zero means the drop file was loaded. The test stops on any other value, because the record
    // would then hold nothing worth comparing.
    ASSERT_EQ(bbs::LoadDropFile(sim.machine().files(), tree.dropDirectory, record, source), 0);
    EXPECT_EQ(source.dropFileIsSpitfire, layout == DropLayout::kSpitfire);
    EXPECT_EQ(record.fullName, options.caller.fullName);
    EXPECT_EQ(record.firstName, "JOHN");
    EXPECT_EQ(record.nodeNumber, 7);
    EXPECT_EQ(record.securityLevel, 120);
    EXPECT_EQ(record.bbsDirectory, tree.bbsDirectory);
    EXPECT_EQ(record.downloadBytesToday, options.caller.downloadBytesToday);
    EXPECT_EQ(record.minutesLeft, options.caller.minutesLeft);
  }
}

TEST(GenerateBbsDirectory, WritesAMachineFileTheEmulatedPcAccepts) {
  sim::TempDirectory out;
  BbsOptions options;
  options.serialBinding = "tcp-listen 127.0.0.1:2323";
  options.consoleMode = "terminal";
  options.quietAfterRunMilliseconds = 250;
  // Unlike GenerateBbs, which takes the drive's root, this puts the drive in a subdirectory C and
  // writes a machine file for it.
  BbsTree tree = GenerateBbsDirectory(out.path(), options);
  pc::MachineConfig config = pc::ParseMachineFile(ReadHostFile(tree.machineFile), "test");
  EXPECT_EQ(config.drives.at('C'), (out.path() / "C").string());
  EXPECT_EQ(config.programPath, "C:\\DOORS\\TANDREL\\TANDREL.EXE");
  ASSERT_EQ(config.serial.size(), 1u);
  EXPECT_EQ(config.serial[0].binding, "tcp-listen 127.0.0.1:2323");
  EXPECT_EQ(config.consoleMode, pc::ConsoleMode::kTerminal);
  EXPECT_EQ(config.quietAfterRunMilliseconds, 250u);
  // Default options leave the setting out of the text, and the parser must then report it as
  // unset.
  EXPECT_FALSE(pc::ParseMachineFile(MachineFileText(tree, {}), "test").quietAfterRunMilliseconds)
      << "written only when asked for";
  EXPECT_TRUE(std::filesystem::exists(out.path() / "C/SF/SFDOORS.DAT"));
}

// The command line mkbbs prints is pasted into a shell: the backslashes of the
// DOS path and directories with a blank or a quote must reach the door as printed.
TEST(Summary, PrintsACommandLineAShellPassesOnUnchanged) {
  sim::TempDirectory out;
  // The blank in the program's directory and the quote in the board's directory below are there to
  // break a command line that is not quoted properly.
  std::filesystem::path stub = out.path() / "my build" / "tandrel";
  std::filesystem::create_directories(stub.parent_path());
  // The stub stands in for the door and prints the variable and each argument in brackets on a
  // line of its own. A word split at a blank or a lost backslash therefore shows in the output.
  WriteHostFile(stub, "#!/bin/sh\nprintf '[%s]\\n' \"$TANDREL_MACHINE\" \"$@\"\n");
  // Without execute permission the shell would refuse to start the stub.
  std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
  BbsOptions options;
  BbsTree tree = GenerateBbsDirectory(out.path() / "Joe's BBS", options);

  std::string summary = Summary(tree, options, stub.string());
  size_t start = summary.find("TANDREL_MACHINE=");
  ASSERT_NE(start, std::string::npos) << summary;
  // Takes the command from the variable assignment up to the end of its line, leaving out the text
  // around it.
  std::string line = summary.substr(start, summary.find('\n', start) - start);
  std::string script = (out.path() / "paste.sh").string();
  // The line is run from a script, as a shell would read it when pasted. Only the script's own
  // path passes through the command given to popen, and it is not quoted, so the script lies
  // directly in the temporary directory and not below a name with a blank.
  WriteHostFile(script, line + "\n");
  std::string command = "/bin/sh " + script;
  std::FILE* shell = popen(command.c_str(), "r");
  ASSERT_NE(shell, nullptr);
  std::string words;
  char buffer[512];
  // Reads until the pipe is at its end, since the output may be longer than one buffer.
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, shell)) > 0;) {
    words.append(buffer, got);
  }
  pclose(shell);
  // Three bracketed words and no more: the machine file's path, the /DAT argument with both
  // backslashes, and /L.
  EXPECT_EQ(words, "[" + tree.machineFile.string() + "]\n[/DAT=C:\\SF\\]\n[/L]\n") << line;
}

// The printed command names the door mkbbs was built or installed with.
TEST(Summary, NamesTheDoorBesideMkbbs) {
  sim::TempDirectory out;
  const std::filesystem::path& root = out.path();
  // Three surroundings: a build tree, an installation with the programs side by side, and a
  // directory where mkbbs is alone.
  for (const char* file : {"build/tandrel", "build/tools/mkbbs/tandrel-mkbbs", "usr/bin/tandrel",
                           "usr/bin/tandrel-mkbbs", "alone/tandrel-mkbbs"}) {
    // Empty files are enough, because these lookups only choose a path and nothing is run.
    WriteHostFile(root / file, "");
  }
  EXPECT_EQ(DoorProgramBeside(root / "build/tools/mkbbs/tandrel-mkbbs"),
            (root / "build/tandrel").string());
  EXPECT_EQ(DoorProgramBeside(root / "usr/bin/tandrel-mkbbs"), (root / "usr/bin/tandrel").string());
  // With no door nearby the bare name is given, which leaves it to the shell to search the PATH.
  // An empty program path ends the same way.
  EXPECT_EQ(DoorProgramBeside(root / "alone/tandrel-mkbbs"), "tandrel");
  EXPECT_EQ(DoorProgramBeside(""), "tandrel");

  for (const char* file : {"build/tools/caller/tandrel-caller", "usr/bin/tandrel-caller"}) {
    WriteHostFile(root / file, "");
  }
  EXPECT_EQ(CallerProgramBeside(root / "build/tools/mkbbs/tandrel-mkbbs"),
            (root / "build/tools/caller/tandrel-caller").string());
  EXPECT_EQ(CallerProgramBeside(root / "usr/bin/tandrel-mkbbs"),
            (root / "usr/bin/tandrel-caller").string());
  EXPECT_EQ(CallerProgramBeside(root / "alone/tandrel-mkbbs"), "tandrel-caller");
}

// A line a caller on this host can reach comes with the command that calls it.
TEST(Summary, SaysHowToCallALineThisHostReaches) {
  const struct {
    const char* binding;
    const char* call;
  } cases[] = {
      {"pty /tmp/my node", "\nCall it from a second terminal with:\n  /opt/tc '/tmp/my node'\n"},
      {"tcp-listen 127.0.0.1:2323",
       "\nCall it from a second terminal with:\n  /opt/tc 127.0.0.1:2323\n"},
      {"tty /dev/ttyS0", ""},
      {"", ""},
  };
  for (const auto& test : cases) {
    sim::TempDirectory out;
    BbsOptions options;
    // The pty path has a blank and must come out quoted, while the address needs no quotes. A
    // serial device or no binding at all gives no calling command.
    options.serialBinding = test.binding;
    std::string summary =
        Summary(GenerateBbsDirectory(out.path(), options), options, "tandrel", "/opt/tc");
    // An empty expected text is found in any string, so the cases without a command need a check
    // that the sentence is absent.
    if (*test.call == '\0') {
      EXPECT_EQ(summary.find("Call it"), std::string::npos) << summary;
    } else {
      EXPECT_NE(summary.find(test.call), std::string::npos) << summary;
    }
  }
}

// The transfer program is looked for where a build tree or an installation
// puts it, then on the PATH; a file that cannot be run is passed over.
TEST(FindTransferProgram, LooksBesideMkbbsInTheBuildTreeThenOnThePath) {
  sim::TempDirectory out;
  const std::filesystem::path& root = out.path();
  // Makes a file that counts as a program, which takes the execute permission as well as the file
  // itself.
  auto program = [&](const std::string& file) {
    WriteHostFile(root / file, "#!/bin/sh\n");
    std::filesystem::permissions(root / file, std::filesystem::perms::owner_all);
  };
  program("usr/bin/tandrel-hslink");
  program("build/tools/hslink/tandrel-hslink");
  program("path2/tandrel-hslink");
  // Written without execute permission and placed first on the PATH, so the search has to pass it
  // over and go on to path2.
  WriteHostFile(root / "path1/tandrel-hslink", "not a program");
  const std::string path = (root / "path1").string() + ":" + (root / "path2").string();

  // Both PATH directories hold a file of this name, yet the one beside mkbbs wins.
  EXPECT_EQ(FindTransferProgram(root / "usr/bin/tandrel-mkbbs", path).found,
            root / "usr/bin/tandrel-hslink");
  EXPECT_EQ(FindTransferProgram(root / "build/tools/mkbbs/tandrel-mkbbs", path).found,
            root / "build/tools/hslink/tandrel-hslink");
  TransferProgramSearch onPath = FindTransferProgram(root / "alone/tandrel-mkbbs", path);
  EXPECT_EQ(onPath.found, root / "path2/tandrel-hslink");
  // The places are listed in the order they were tried, including the file that was passed over
  // and the one that was found.
  EXPECT_EQ(onPath.places, (std::vector<std::string>{(root / "alone/tandrel-hslink").string(),
                                                     (root / "path1/tandrel-hslink").string(),
                                                     (root / "path2/tandrel-hslink").string()}));
  // With nothing beside mkbbs and an empty PATH, the result is an empty path, and the message must
  // still name the place that was tried.
  TransferProgramSearch none = FindTransferProgram(root / "alone/tandrel-mkbbs", "");
  EXPECT_TRUE(none.found.empty());
  EXPECT_NE(NoTransferProgramText(none).find((root / "alone/tandrel-hslink").string()),
            std::string::npos);
}

TEST(RefusalToWriteInto, KeepsWhatADirectoryHoldsUnlessForced) {
  sim::TempDirectory out;
  const std::filesystem::path& root = out.path();
  std::filesystem::create_directories(root / "empty");
  WriteHostFile(root / "bbs/C/SF/SFDOORS.DAT", "a drop file");
  WriteHostFile(root / "file", "");
  // An empty string means there is no objection. A missing directory and an empty one are both
  // accepted without force.
  EXPECT_EQ(RefusalToWriteInto(root / "missing", false), "");
  EXPECT_EQ(RefusalToWriteInto(root / "empty", false), "");
  EXPECT_NE(RefusalToWriteInto(root / "bbs", false), "");
  EXPECT_EQ(RefusalToWriteInto(root / "bbs", true), "");
  // Force lets a filled directory be written into, but it cannot turn a plain file into a
  // directory.
  EXPECT_NE(RefusalToWriteInto(root / "file", true), "");
}

TEST(ParseArguments, ReadsOptionsAndRefusesBadOnes) {
  // Each option's value is a separate argument, and --force takes none.
  Arguments good = ParseArguments({"/tmp/x",   "--seed",
                                   "9",        "--areas",
                                   "600",      "--files-per-area",
                                   "10000",    "--listing-lines",
                                   "100000",   "--node",
                                   "3",        "--layout",
                                   "doorsys",  "--config",
                                   "NODUPCHK", "--speed",
                                   "57600",    "--daily-bytes",
                                   "50000000", "--daily-files",
                                   "300",      "--minutes",
                                   "1440",     "--security",
                                   "255",      "--quiet-after-run",
                                   "300",      "--force"});
  // A rejected list would leave the options only partly filled in, so the test stops here instead
  // of reporting each of them.
  ASSERT_EQ(good.error, "");
  EXPECT_EQ(good.outputDirectory, "/tmp/x");
  EXPECT_EQ(good.options.seed, 9u);
  EXPECT_EQ(good.options.areas, 600);
  EXPECT_EQ(good.options.filesPerArea, 10000);
  EXPECT_EQ(good.options.listingLines, 100000);
  EXPECT_EQ(good.options.node, 3);
  EXPECT_EQ(good.options.layout, DropLayout::kDoorSys);
  EXPECT_EQ(good.options.configKeys, std::vector<std::string>{"NODUPCHK"});
  EXPECT_EQ(good.options.caller.connectSpeed, 57600);
  EXPECT_EQ(good.options.caller.maxDownloadBytesPerDay, 50000000);
  EXPECT_EQ(good.options.caller.maxDownloadsPerDay, 300);
  EXPECT_EQ(good.options.caller.minutesLeft, 1440);
  EXPECT_EQ(good.options.caller.securityLevel, 255);
  EXPECT_EQ(good.options.quietAfterRunMilliseconds, 300);
  EXPECT_TRUE(good.force);
  EXPECT_FALSE(ParseArguments({"/tmp/x"}).force);

  // In order: no output directory, a value missing, not a number, numbers out of range, an unknown
  // layout, an unknown option and a second output directory. For --quiet-after-run, 0 and 2001 are
  // refused while the 300 above is accepted.
  for (std::vector<std::string> bad :
       std::vector<std::vector<std::string>>{{},
                                             {"/tmp/x", "--areas"},
                                             {"/tmp/x", "--areas", "many"},
                                             {"/tmp/x", "--node", "0"},
                                             {"/tmp/x", "--daily-bytes", "-1"},
                                             {"/tmp/x", "--daily-files", "40000"},
                                             {"/tmp/x", "--quiet-after-run", "0"},
                                             {"/tmp/x", "--quiet-after-run", "2001"},
                                             {"/tmp/x", "--layout", "pcboard"},
                                             {"/tmp/x", "--colour"},
                                             {"/tmp/x", "/tmp/y"}}) {
    EXPECT_NE(ParseArguments(bad).error, "") << bad.size();
  }
  // Help is recognised without an output directory.
  EXPECT_TRUE(ParseArguments({"--help"}).help);
}

}  // namespace
}  // namespace mkbbs
