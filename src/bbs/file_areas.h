#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "bbs/shared_access.h"
#include "format/heap.h"
#include "format/heap_string.h"
#include "term/abort_reason.h"

namespace bbs {

inline constexpr int kMaxFileAreas = 500;
inline constexpr size_t kAreaRecordSize = 256;

// One SFFAREA.DAT record as the door reads it.
struct AreaRecord {
  int16_t accessLevel = 0;
  std::string name;
  std::string directory;
  uint8_t listVisibleToAll = 0;
  uint8_t exactLevel = 0;
  uint8_t listingKind = 0;
};
AreaRecord DecodeAreaRecord(std::span<const uint8_t, kAreaRecordSize> bytes);

// Exact level: the caller's level must equal the area's; otherwise at least it.
bool AreaAccessible(int16_t accessLevel, bool exactLevel, int16_t securityLevel);

// One file area, numbered by its position in SFFAREA.DAT. Its strings live on
// the door's heap; an area whose strings did not fit reads them as empty.
struct FileArea {
  format::HeapString directory;  // ends in a backslash unless empty
  format::HeapString name;
  bool accessible = false;
  uint8_t listVisibleToAll = 0;
  uint8_t listingKind = 0;
};

// The table of file areas and what the loader leaves beside it.
struct FileAreaTable {
  std::array<FileArea, kMaxFileAreas> areas{};  // areas[0] is area 1
  uint16_t areaCount = 0;
  // " -NO" + DoorDirectory + "FILEDIRS.LIS" once the list is written, for the
  // transfer program's command line; empty otherwise.
  std::string duplicateCheckOption;

  const FileArea& area(int number) const { return areas[static_cast<size_t>(number - 1)]; }
};

struct FileAreaLoad {
  std::string bbsDirectory;  // SFFAREA.DAT is appended directly
  int16_t securityLevel = 0;
  bool localMode = true;
  // The port's carrier, asked once after the load when not local.
  std::function<bool()> carrierDetect;
  bool dupeCheck = true;      // DoorConfig.DupeCheck
  std::string doorDirectory;  // where FILEDIRS.LIS goes, ending in a backslash
};

// Loads up to 500 areas from SFFAREA.DAT, then checks the carrier and, with
// dupeCheck, writes FILEDIRS.LIS. Abort reasons for the run to raise: 2 (file
// not opened or a record not read within 10 s, or no records), 10 (carrier
// lost), and those of WriteDirectoryList.
term::AbortRequest LoadFileAreas(SharedAccess& access, const FileAreaLoad& load, format::Heap& heap,
                                 FileAreaTable& table);

// Writes DoorDirectory + "FILEDIRS.LIS", one area directory a line, beside
// the old list and renamed over it, and sets the duplicate-check option.
// Abort reasons: 16 (not created, or not put in place), 3 (not written whole,
// as on a full disk); either way the old list stays as it was.
term::AbortRequest WriteDirectoryList(pc::dos::FileSystem& files, std::string_view doorDirectory,
                                      format::Heap& heap, FileAreaTable& table);

}  // namespace bbs
