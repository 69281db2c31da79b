#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/caller_record.h"
#include "bbs/door_log.h"
#include "pc/dos/file_system.h"

namespace bbs {

// Result codes of LoadDropFile.
enum DropFileResult : uint8_t {
  kDropFileLoaded = 0,
  kNoDropFile = 1,
  kDropFileOpenFailed = 2,
  kDropFileReadFailed = 3,
  kDropFileCloseFailed = 4,
};

// Where the caller record came from, and what the write-back needs to put
// it back in the same layout.
struct DropFileSource {
  std::string dropFilePath;  // directory + name, up to 79
  bool dropFileIsSpitfire = false;
  // The file's lines as read, and the record as loaded, so that only the
  // lines of fields the door changed are rewritten: a line the door only
  // carries goes back exactly as the BBS wrote it.
  std::vector<std::string> linesAsRead;
  CallerRecord loaded;
};

inline constexpr int kSpitfireDropFileLines = 33;
inline constexpr int kDoorSysLines = 52;

// Looks for SFDOORS.DAT, SFMAIN.DAT, SFFILE.DAT, SFMESS.DAT, DOOR.SYS, in that
// order, in `directory` (the /DAT value; empty: the current directory) and
// parses the first found. Returns a DropFileResult; start-up raises abort
// reason 1 for anything but 0.
uint8_t LoadDropFile(pc::dos::FileSystem& files, std::string_view directory, CallerRecord& record,
                     DropFileSource& source);

// The names LoadDropFile looks for, in its order, joined by ", ".
std::string DropFileNamesLookedFor();
// A DOOR32.SYS is in `directory`. It names the caller's line, not the
// caller, so it is never the drop file; a run that finds only it says so.
bool Door32FilePresent(pc::dos::FileSystem& files, std::string_view directory);

// Parsers of one layout's lines, for the loader and for tools.
void ParseSpitfireLines(const std::vector<std::string>& lines, CallerRecord& record);
void ParseDoorSysLines(const std::vector<std::string>& lines, CallerRecord& record);

// The 33-line layout of a record, every line ended by CR LF.
std::string SpitfireDropFileText(const CallerRecord& record);
// The 33-line file as read, with the lines of changed fields rendered anew.
std::string SpitfireWriteBackText(const CallerRecord& record, const DropFileSource& source);
// DOOR.SYS as read, with the lines of changed counters in DOOR.SYS units.
std::string DoorSysDropFileText(const CallerRecord& record, const DropFileSource& source);

// Writes the record back to bbsDirectory (with its backslash) + the drop
// file's name, in the layout it was read in. The new file is written beside
// the old one under a name no other process uses, flushed to disk, and put in
// its place by one rename, so the old file stays whole when any step fails;
// each failure is logged with the marker 0x15. A target longer than 79
// characters is a failed rewrite: the old file is left as it is.
void WriteBackDropFile(pc::dos::FileSystem& files, const CallerRecord& record,
                       const DropFileSource& source, DoorLog& log);

}  // namespace bbs
