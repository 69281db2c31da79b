/*
 * Loads the BBS's file areas into a fixed table, settles which of them the caller may use, and
 * writes their directories to a list for the transfer program. LoadFileAreas clears the table,
 * reads the records, asks for the carrier and then writes the list, stopping at the first step
 * that gives an abort reason. The areas' strings live on the heap passed in, so WriteDirectoryList
 * must get the same heap that the load used.
 */
#include "bbs/file_areas.h"

#include <algorithm>

#include "bbs/record_file.h"
#include "bbs/replace_file.h"
#include "format/path_text.h"
#include "term/abort_reason.h"

namespace bbs {
namespace {

// Byte offsets within a record. Each text field is bounded by the offset of the next: the name has
// bytes 2 to 42, the directory bytes 43 to 164.
constexpr size_t kNameOffset = 2;
constexpr size_t kDirectoryOffset = 43;
constexpr size_t kVisibleOffset = 165;
constexpr size_t kExactOffset = 166;
constexpr size_t kListingKindOffset = 167;
constexpr size_t kOptionLength = 67;

using term::kCarrierLost;
constexpr term::AbortReason kAreasUnreadable = term::kFileAreasUnreadable;
constexpr term::AbortReason kListingNotWritten = term::kDownloadListingFailed;
constexpr term::AbortReason kListNotCreated = term::kDirectoryListingFailed;

void StoreArea(const AreaRecord& record, int16_t securityLevel, format::Heap& heap,
               FileArea& area) {
  area.directory = format::HeapString::Store(heap, format::EnsureDirSlash(record.directory));
  area.name = format::HeapString::Store(heap, record.name);
  area.listVisibleToAll = record.listVisibleToAll;
  area.listingKind = record.listingKind;
  // Judged once, at loading: a later change of the caller's level does not reach the table.
  area.accessible = AreaAccessible(record.accessLevel, record.exactLevel != 0, securityLevel);
}

// Every whole record (up to 500) into the table, each read under the lock
// retry; the open mode goes back to ReadWrite once all are in.
term::AbortRequest ReadAreaRecords(SharedAccess& access, const std::string& path,
                                   int16_t securityLevel, format::Heap& heap,
                                   FileAreaTable& table) {
  access.SelectShareMode(ReadDenyNone);
  RecordFile file(access, kAreaRecordSize);
  if (file.OpenWithRetry(path, kAreaFileOpenPauseMs) != pc::dos::kOk) return kAreasUnreadable;
  uint32_t count = std::min<uint32_t>(file.RecordCount(), kMaxFileAreas);
  // A file without records fails as its first read would.
  if (count == 0) return kAreasUnreadable;
  for (uint32_t i = 0; i < count; ++i) {
    std::array<uint8_t, kAreaRecordSize> bytes{};
    if (file.ReadRecordWithRetry(i, bytes, kRecordReadPauseMs) != pc::dos::kOk) {
      return kAreasUnreadable;
    }
    // The count is still the index of the free slot here and rises only after the area is stored,
    // so it never takes in a record that failed to read.
    StoreArea(DecodeAreaRecord(bytes), securityLevel, heap, table.areas[table.areaCount]);
    ++table.areaCount;
  }
  file.Close();
  access.SelectShareMode(ReadWrite);
  return std::nullopt;
}

}  // namespace

AreaRecord DecodeAreaRecord(std::span<const uint8_t, kAreaRecordSize> bytes) {
  AreaRecord record;
  // Low byte first. The step through uint16_t keeps the sign: bytes FF FF give -1.
  record.accessLevel = static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
  record.name = RecordString(bytes, kNameOffset, kDirectoryOffset);
  record.directory = RecordString(bytes, kDirectoryOffset, kVisibleOffset);
  record.listVisibleToAll = bytes[kVisibleOffset];
  record.exactLevel = bytes[kExactOffset];
  record.listingKind = bytes[kListingKindOffset];
  return record;
}

bool AreaAccessible(int16_t accessLevel, bool exactLevel, int16_t securityLevel) {
  // For an area of level 20, a caller of level 30 gets in by the ordinary rule but not by the
  // exact one.
  return exactLevel ? securityLevel == accessLevel : securityLevel >= accessLevel;
}

term::AbortRequest LoadFileAreas(SharedAccess& access, const FileAreaLoad& load, format::Heap& heap,
                                 FileAreaTable& table) {
  table.areaCount = 0;
  // Clears all 500 slots, so one past the new count does not stay accessible from an earlier load.
  for (FileArea& area : table.areas) {
    area.accessible = false;
    area.listVisibleToAll = 0;
    area.listingKind = 0;
  }
  std::string path = format::EnsureDirSlash(load.bbsDirectory) + "SFFAREA.DAT";
  if (auto abort = ReadAreaRecords(access, path, load.securityLevel, heap, table)) return abort;
  // Without a carrierDetect function the carrier counts as present.
  if (!load.localMode && load.carrierDetect && !load.carrierDetect()) return kCarrierLost;
  if (load.dupeCheck) return WriteDirectoryList(access.files(), load.doorDirectory, heap, table);
  return std::nullopt;
}

term::AbortRequest WriteDirectoryList(pc::dos::FileSystem& files, std::string_view doorDirectory,
                                      format::Heap& heap, FileAreaTable& table) {
  std::string path = std::string(doorDirectory) + "FILEDIRS.LIS";
  std::string text;
  // Areas the caller may not use are listed as well, so line n of the list is area n.
  for (int number = 1; number <= table.areaCount; ++number) {
    text += table.area(number).directory.Read(heap) + "\r\n";
  }
  // Every node's transfer program reads the list while other nodes start:
  // it is written beside and renamed into place, never rewritten in place.
  if (auto failed = ReplaceFile(files, path, text)) {
    bool notCreated = *failed == ReplaceStep::kCreating || *failed == ReplaceStep::kRenaming;
    return notCreated ? kListNotCreated : kListingNotWritten;
  }
  // Set only once the list is in place. The prefix and file name take 16 of the 67 characters,
  // leaving 51 for the door directory.
  table.duplicateCheckOption = (" -NO" + path).substr(0, kOptionLength);
  return std::nullopt;
}

}  // namespace bbs
