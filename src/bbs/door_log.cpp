/*
 * Adds text to log files that several nodes share. Log lines, debug lines and SysOp notes all go
 * through AppendToSharedFile, which opens, seeks, writes and closes within one call, so no handle
 * stays open in between. The two note writers build their whole block in memory first and fall
 * back to a line in the door log when HEYSYSOP.LOG cannot be written. While logFilePath is empty,
 * WriteLogLine returns kFileNotFound without touching a file.
 */
#include "bbs/door_log.h"

#include "bbs/whole_write.h"
#include "format/date_picture.h"
#include "format/day_number.h"
#include "format/path_text.h"

namespace bbs {
namespace {

constexpr size_t kMessageLength = 80;
constexpr std::string_view kDefaultLogName = "CALLERS.TMP";
constexpr std::string_view kIndent = "        ";
constexpr std::string_view kSysOpNoteFailure = "  An error occurred writing to HEYSYSOP.LOG";

constexpr uint8_t kWriteDenyNone = uint8_t{pc::dos::kWriteAccess} | uint8_t{pc::dos::kDenyNone};

}  // namespace

std::string DoorLogFileFor(std::string_view logFileName, std::string_view bbsDirectory) {
  // The comparison is exact, case included: "callers.tmp" counts as a name of its own and is
  // returned without the BBS directory.
  if (logFileName == kDefaultLogName) {
    return format::EnsureDirSlash(bbsDirectory) + std::string(logFileName);
  }
  return std::string(logFileName);
}

uint16_t AppendToSharedFile(pc::dos::FileSystem& files, std::string_view path,
                            std::string_view text) {
  auto opened = files.Open(path, kWriteDenyNone);
  if (!opened.ok()) {
    // Only a file that is not there yet is created: two nodes starting the log
    // at the same moment must not empty each other's first line.
    auto created = files.CreateNew(path);
    // kFileExists means another node created the file after the open above failed, so this node
    // simply goes on to the second open.
    if (!created.ok() && created.error != pc::dos::kFileExists) return created.error;
    if (created.ok()) files.Close(created.value);
    opened = files.Open(path, kWriteDenyNone);
    if (!opened.ok()) return opened.error;
  }
  // A seek to the end followed by one write is a single host append, so the
  // text lands whole after whatever other nodes have appended meanwhile.
  pc::dos::Handle handle = opened.value;
  auto end = files.Seek(handle, 0, pc::dos::kFromEnd);
  // After a failed seek nothing is written, but the handle is still closed. The seek or write
  // error takes precedence; a close error is returned only when both succeeded.
  uint16_t result = end.ok() ? WriteWhole(files, handle, text) : end.error;
  uint16_t closed = files.Close(handle);
  return result != pc::dos::kOk ? result : closed;
}

uint16_t DoorLog::WriteLogLine(std::string_view message) {
  if (logFilePath.empty()) return pc::dos::kFileNotFound;
  std::string line(kIndent);
  // The limit includes the marker, because the two-argument form joins it to the text first: a
  // one-byte marker leaves 79 characters for the text.
  line += message.substr(0, kMessageLength);
  line += "\r\n";
  return AppendToSharedFile(machine_.files(), logFilePath, line);
}

uint16_t DoorLog::WriteLogLine(std::string_view marker, std::string_view text) {
  std::string message(marker);
  message += text;
  return WriteLogLine(message);
}

void DoorLog::WriteDebugLine(std::string_view text) {
  if (DebugMode) WriteLogLine(kDebugMarker, text);
}

void DoorLog::WriteSysOpNote(std::string_view systemDirectory, uint8_t nodeNumber,
                             std::string_view fullName, const ListingUpload& upload) {
  int32_t today = format::TodayNumber(machine_.clock());
  std::string block = "NODE " + std::to_string(nodeNumber) + "...\r\n";
  block += "  Tandrel private upload from " + std::string(fullName) + " on " +
           format::FormatDate("mm-dd-yy", today) + " for SysOp only!\r\n";
  block += "  " + FormatListingLine(upload, today) + "\r\n";
  block += "\r\n";
  std::string path = format::EnsureDirSlash(systemDirectory) + "HEYSYSOP.LOG";
  if (AppendToSharedFile(machine_.files(), path, block) != pc::dos::kOk) {
    WriteLogLine(kErrorMarker, kSysOpNoteFailure);
  }
}

namespace {

std::string StampText(uint16_t dosDate, uint16_t dosTime) {
  auto two = [](int value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
  };
  // A DOS date holds the years since 1980 above four bits of month and five of day; a DOS time
  // holds hours above six bits of minutes, and its seconds are dropped. So 0x5A21 and 0x6D60 give
  // "01-01-25 13:43".
  int year = 1980 + (dosDate >> 9);
  return two((dosDate >> 5) & 0x0F) + "-" + two(dosDate & 0x1F) + "-" + two(year % 100) + " " +
         two(dosTime >> 11) + ":" + two((dosTime >> 5) & 0x3F);
}

}  // namespace

void DoorLog::WriteKeptNote(std::string_view systemDirectory, uint8_t nodeNumber,
                            const KeptFile& kept) {
  std::string block = "NODE " + std::to_string(nodeNumber) + "...\r\n";
  block += "  Tandrel kept " + kept.name + " for the SysOp (" + kept.reason + "):\r\n";
  block += "  " + std::to_string(kept.bytes) + " bytes, " + StampText(kept.dosDate, kept.dosTime) +
           ", now " + kept.where + "\r\n";
  block += "\r\n";
  std::string path = format::EnsureDirSlash(systemDirectory) + "HEYSYSOP.LOG";
  if (AppendToSharedFile(machine_.files(), path, block) != pc::dos::kOk) {
    WriteLogLine(kErrorMarker, kSysOpNoteFailure);
  }
}

}  // namespace bbs
