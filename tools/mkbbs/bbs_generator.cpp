/*
 * Writes a sample BBS to the host disk, with an optional machine file beside its drive.
 * GenerateBbs first fills in a BbsTree, because the writers take their paths and areas from it;
 * they then produce the binary records, the area files and listings, and the text files, and the
 * transfer program is installed last. Paths stay in DOS form until HostPath maps them below the
 * drive root. The noise and filler events come from the seed in the options. A failure throws and
 * leaves what was already written in place.
 */
#include "mkbbs/bbs_generator.h"

#include <fstream>
#include <stdexcept>

#include "mkbbs/area_plan.h"
#include "mkbbs/seeded_random.h"
#include "mkbbs/text_layouts.h"
#include "mkbbs/transfer_program.h"

namespace mkbbs {
namespace {

// Summary prints this directory from its own literal, so a change here needs one there.
constexpr const char* kAreaRoot = "C:\\FILES\\";

// Creates missing parent directories and replaces an existing file. A failed open is caught by the
// test after the write, since the stream stays in its failed state.
void WriteHostFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The tree's directories end in a backslash; configuration lines name them without.
std::string WithoutTrailingSlash(const std::string& directory) {
  // Drops the last character without looking at it, so the name passed in must really end in a
  // backslash.
  return directory.substr(0, directory.size() - 1);
}

// The view points into the bytes passed in. With a temporary record it lasts only to the end of
// the full expression, so use it at once and do not store it.
template <typename Bytes>
std::string_view AsText(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::vector<EventFields> EventsFor(const BbsOptions& options) {
  std::vector<EventFields> events = options.events;
  // Kind 2 at 14400 seconds, which is 04:00, on day 7, every day.
  if (events.empty()) events.push_back({2, 4 * 3600.0, 7});
  SeededRandom random(options.seed ^ 0xE7E7);
  // Members in braces are evaluated left to right, so kind, time and day are drawn in a fixed
  // order and a seed repeats its events. With the defaults this adds 12 records to the one above.
  while (static_cast<int>(events.size()) < options.eventRecords) {
    // Records of other kinds still carry times and days.
    events.push_back({static_cast<uint8_t>(random.Between(0, 1) == 0 ? 0 : 3),
                      static_cast<double>(random.Between(0, 86399)),
                      static_cast<uint8_t>(random.Between(0, 7))});
  }
  // Cuts the list when more events were given than records asked for. A negative count becomes 0
  // here; cast directly it would turn into a huge size.
  events.resize(static_cast<size_t>(std::max(options.eventRecords, 0)));
  return events;
}

std::string ConfigText(const BbsTree& tree, const BbsOptions& options) {
  std::vector<std::string> lines = {
      "; Tandrel door configuration",
      "BBS=" + options.bbsName,
      "DEST=" + WithoutTrailingSlash(tree.uploadDirectory),
  };
  // Added keys follow the fixed lines in the order they were given.
  lines.insert(lines.end(), options.configKeys.begin(), options.configKeys.end());
  return JoinLines(lines);
}

// Each record gets its own seed, so their noise differs: with seed 1 the node uses 2, the system 3
// and area 3 uses 104. An area's noise depends on its number and not on how many areas precede it.
void WriteBinaryFiles(const BbsTree& tree, const BbsOptions& options) {
  NodeFields node{tree.systemDirectory, tree.listingDirectory, options.uploadCreditFactor};
  WriteHostFile(tree.HostPath(tree.bbsDirectory + "SFNODE.DAT"),
                AsText(NodeRecordBytes(node, options.seed + 1)));
  WriteHostFile(tree.HostPath(tree.systemDirectory + "SFSYSTEM.DAT"),
                AsText(SystemRecordBytes(options.properCaseDescriptions, options.seed + 2)));
  // Records are joined in area order with nothing between them, so six areas make 1536 bytes.
  std::string areas;
  for (const GeneratedArea& area : tree.areas) {
    areas += AsText(AreaRecordBytes(area.fields, options.seed + 100 + area.number));
  }
  WriteHostFile(tree.HostPath(tree.bbsDirectory + "SFFAREA.DAT"), areas);
  std::string events;
  for (const EventFields& event : EventsFor(options)) events += AsText(EventRecordBytes(event));
  WriteHostFile(tree.HostPath(tree.bbsDirectory + "SFEVENTS.DAT"), events);
}

// An area without files still gets its directory and listing.
void WriteAreas(const BbsTree& tree) {
  for (const GeneratedArea& area : tree.areas) {
    std::filesystem::path directory = tree.HostPath(area.directory);
    std::filesystem::create_directories(directory);
    for (const GeneratedFile& file : area.files) {
      // resize_file needs an existing file, so an empty one is made first and closed by the inner
      // block. Truncating it also drops the contents left by an earlier tree.
      std::filesystem::path path = directory / file.name;
      { std::ofstream touch(path, std::ios::binary | std::ios::trunc); }
      // Sparse: large trees take no room beyond their listings.
      std::filesystem::resize_file(path, static_cast<uintmax_t>(file.size));
    }
    WriteHostFile(tree.HostPath(area.listingPath), JoinLines(area.listingLines));
  }
}

void WriteTextFiles(const BbsTree& tree, const BbsOptions& options) {
  WriteHostFile(tree.HostPath(tree.systemDirectory + "SFNOUP.DAT"), JoinLines(options.barredNames));
  WriteHostFile(tree.HostPath(tree.systemDirectory + "SFUPCASE.DAT"),
                JoinLines(options.upcaseWords));
  // The layout chosen here must agree with the file name that GenerateBbs derived from the same
  // option.
  std::vector<std::string> drop =
      options.layout == DropLayout::kSpitfire
          ? SpitfireDropLines(options.caller, options.node, tree.bbsDirectory)
          : DoorSysDropLines(options.caller, options.node, tree.bbsDirectory);
  WriteHostFile(tree.HostPath(tree.dropDirectory + tree.dropFileName), JoinLines(drop));
  WriteHostFile(tree.HostPath(tree.doorDirectory + "TANDREL.CFG"), ConfigText(tree, options));
}

}  // namespace

// Drops the first three characters without checking the drive letter: C:\SF\SFNODE.DAT becomes
// SF/SFNODE.DAT below the root. The leading backslash has to go, because joining an absolute path
// would discard driveRoot. Anything shorter than three characters means the root itself.
std::filesystem::path BbsTree::HostPath(std::string_view dosPath) const {
  std::string relative(dosPath.substr(dosPath.size() >= 3 ? 3 : dosPath.size()));
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  return driveRoot / relative;
}

std::string BbsTree::DoorArguments() const {
  return "/DAT=" + dropDirectory;
}

BbsTree GenerateBbs(const std::filesystem::path& driveRoot, const BbsOptions& options) {
  BbsTree tree;
  tree.driveRoot = driveRoot;
  tree.dropFileName = options.layout == DropLayout::kSpitfire ? "SFDOORS.DAT" : "DOOR.SYS";
  tree.areas = PlanAreas(options, kAreaRoot, tree.listingDirectory);
  // Directories the door expects even where the tree puts nothing in them.
  const std::string directories[] = {tree.listingDirectory, tree.uploadDirectory, kProgramDirectory,
                                     "C:\\TEMP\\", tree.doorDirectory};
  for (const std::string& directory : directories) {
    std::filesystem::create_directories(tree.HostPath(directory));
  }
  WriteBinaryFiles(tree, options);
  WriteAreas(tree);
  WriteTextFiles(tree, options);
  InstallTransferProgram(tree, options.transferProgram);
  return tree;
}

// The drive root is made absolute so that the text does not depend on the directory the door is
// started from.
std::string MachineFileText(const BbsTree& tree, const BbsOptions& options) {
  std::vector<std::string> lines = {
      "; Machine file for a sample BBS written by mkbbs",
      "[drives]",
      "C = " + std::filesystem::absolute(tree.driveRoot).lexically_normal().string(),
      "[dos]",
      "version = 6.22",
      "program = " + tree.programPath,
      "[environment]",
      DosPathLine(tree),
      "TEMP = C:\\TEMP",
      "TMP = C:\\TEMP",
      "COMSPEC = C:\\COMMAND.COM",
  };
  // Before [console] and [serial]: a test adds its keys to whichever ends the file.
  if (options.quietAfterRunMilliseconds > 0) {
    lines.push_back("[exec]");
    lines.push_back("quiet after run = " + std::to_string(options.quietAfterRunMilliseconds));
  }
  lines.push_back("[console]");
  lines.push_back("mode = " + options.consoleMode);
  if (!options.serialBinding.empty()) {
    lines.push_back("[serial]");
    // The port number comes from the caller, so it matches the one in the CallerSpec given to the
    // drop file: COM1 by default.
    lines.push_back("COM" + std::to_string(options.caller.comPort) + " = " + options.serialBinding);
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The machine file is written last, once the tree is complete, and its path is recorded in the
// tree for Summary.
BbsTree GenerateBbsDirectory(const std::filesystem::path& outputDirectory,
                             const BbsOptions& options) {
  BbsTree tree = GenerateBbs(outputDirectory / "C", options);
  tree.machineFile = outputDirectory / "tandrel.machine";
  WriteHostFile(tree.machineFile, MachineFileText(tree, options));
  return tree;
}

}  // namespace mkbbs
