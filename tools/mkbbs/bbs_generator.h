#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "mkbbs/binary_records.h"
#include "mkbbs/drop_files.h"

namespace mkbbs {

enum class DropLayout { kSpitfire, kDoorSys };

struct BbsOptions {
  uint64_t seed = 1;
  int areas = 6;
  int filesPerArea = 5;
  // Lines in each area listing; it always has at least one line a file, and
  // lines past the files list files that are not on disk.
  int listingLines = 0;
  int node = 1;
  DropLayout layout = DropLayout::kSpitfire;
  CallerSpec caller;
  bool properCaseDescriptions = true;
  double uploadCreditFactor = 1.5;
  // The timed events; the file always has `eventRecords` records, the rest of
  // other kinds. Empty: a nightly event at 04:00.
  std::vector<EventFields> events;
  int eventRecords = 13;
  std::vector<std::string> barredNames = {"*.BAT", "COMMAND.COM", "FOO?.ZIP"};
  std::vector<std::string> upcaseWords = {"BBS", "DOS", "ANSI", "VGA"};
  std::string bbsName = "The Sample Board";
  // Key lines added to TANDREL.CFG (NODUPCHK, NOSWAP, LOG=...).
  std::vector<std::string> configKeys;
  std::string consoleMode = "headless";
  std::string serialBinding;  // "pty /tmp/link"; empty: no [serial] section
  // The machine file's [exec] quiet after run: a test's or trial's door
  // ends its pause after a transfer once the line has been quiet this many
  // milliseconds (1..2000). 0: not written, the pause keeps its length.
  int quietAfterRunMilliseconds = 0;
  // The host program installed as C:\BIN\HSLINK.EXE; empty: none.
  std::filesystem::path transferProgram;
  // Areas the queue dialogues are shown on (ShapeQueueAreas).
  bool queueAreas = false;
};

struct GeneratedFile {
  std::string name;
  int64_t size = 0;
  std::string description;
};

struct GeneratedArea {
  int number = 0;
  AreaFields fields;                 // as stored in SFFAREA.DAT
  std::string directory;             // DOS path, always ending in a backslash
  std::vector<GeneratedFile> files;  // on disk, in listing order
  std::string listingPath;           // DOS path of its listing
  std::vector<std::string> listingLines;
};

// Where everything went. DOS paths are on drive C:, which maps to `driveRoot`.
struct BbsTree {
  std::filesystem::path driveRoot;
  std::filesystem::path machineFile;  // empty unless written
  std::string bbsDirectory = "C:\\SF\\";
  std::string systemDirectory = "C:\\SF\\SYSTEM\\";
  std::string listingDirectory = "C:\\SF\\LISTS\\";
  std::string doorDirectory = "C:\\DOORS\\TANDREL\\";
  std::string programPath = "C:\\DOORS\\TANDREL\\TANDREL.EXE";
  std::string uploadDirectory = "C:\\FILES\\UPLOADS\\";
  std::string dropDirectory = "C:\\SF\\";
  std::string dropFileName;
  std::vector<GeneratedArea> areas;

  // The host path of a DOS path on C:.
  std::filesystem::path HostPath(std::string_view dosPath) const;
  // The switches the door is started with.
  std::string DoorArguments() const;
};

// Writes a complete BBS tree below `driveRoot` (drive C:).
BbsTree GenerateBbs(const std::filesystem::path& driveRoot, const BbsOptions& options);

// The machine file text for a tree.
std::string MachineFileText(const BbsTree& tree, const BbsOptions& options);

// Drive C: in outputDirectory/C and the machine file beside it.
BbsTree GenerateBbsDirectory(const std::filesystem::path& outputDirectory,
                             const BbsOptions& options);

}  // namespace mkbbs
