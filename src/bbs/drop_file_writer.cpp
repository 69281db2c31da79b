/*
 * Renders a caller record as drop-file text and writes a changed record back to the BBS. One
 * layout is rendered whole from the record's fields, while DOOR.SYS is patched into the lines as
 * they were read. Both write-back forms compare the current record with the copy kept at loading,
 * so a value that did not change keeps the text it had. WriteBackDropFile chooses the layout,
 * builds the target path and hands the finished text to ReplaceFile; it returns nothing, so a
 * failure shows only in the log.
 */
#include <span>

#include "bbs/drop_file.h"
#include "bbs/replace_file.h"
#include "format/path_text.h"

namespace bbs {
namespace {

// The longest full path that is written to. A longer one is refused, and the debug line shows just
// this much of it.
constexpr size_t kTargetLength = 79;

std::string Flag(bool value) {
  return value ? "TRUE" : "FALSE";
}

// A DOOR.SYS line that carries a number of the record, in the file's units.
struct DoorSysNumber {
  // Counted from 1, so the writer subtracts 1 to index the lines.
  size_t line;
  // Called on both the current and the loaded record, which makes the comparison one of file
  // units, after any division.
  int32_t (*value)(const CallerRecord&);
};

// Lines not named here are never changed by a write-back. The divisions drop the remainder: 1,999
// bytes become 1, the same as 1,000 bytes.
constexpr DoorSysNumber kDoorSysNumbers[] = {
    {2, [](const CallerRecord& r) { return r.connectSpeed; }},
    {4, [](const CallerRecord& r) { return int32_t{r.nodeNumber}; }},
    {5, [](const CallerRecord& r) { return r.maxPortSpeed; }},
    {15, [](const CallerRecord& r) { return int32_t{r.securityLevel}; }},
    {19, [](const CallerRecord& r) { return r.minutesLeft; }},
    {26, [](const CallerRecord& r) { return int32_t{r.userRecordNumber}; }},
    {28, [](const CallerRecord& r) { return int32_t{r.totalUploads}; }},
    {29, [](const CallerRecord& r) { return int32_t{r.totalDownloads}; }},
    {30, [](const CallerRecord& r) { return r.downloadBytesToday / 1000; }},
    {31, [](const CallerRecord& r) { return r.maxDownloadBytesPerDay / 1000; }},
    {42, [](const CallerRecord& r) { return r.timeCreditSeconds / 60; }},
    {46, [](const CallerRecord& r) { return int32_t{r.maxDownloadsPerDay}; }},
    {47, [](const CallerRecord& r) { return int32_t{r.downloadsToday}; }},
    {48, [](const CallerRecord& r) { return r.totalUploadKilobytes; }},
    {49, [](const CallerRecord& r) { return r.totalDownloadKilobytes; }},
};

// The last line gets its line end too, and an empty list gives an empty text.
std::string WithCrLf(std::span<const std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The 33 lines of a record, rendered from its fields.
std::vector<std::string> SpitfireLines(const CallerRecord& r) {
  using std::to_string;
  // The order is the file format: the write-back pairs these entries by index with the lines read,
  // so inserting or moving one shifts every line after it. The time credit stands here in seconds,
  // while DOOR.SYS takes it in minutes.
  return {
      to_string(r.userRecordNumber),
      r.fullName,
      r.password,
      r.firstName,
      to_string(r.connectSpeed),
      to_string(r.comPort),
      to_string(r.minutesLeft),
      to_string(r.sfLine8),
      r.bbsDirectory,
      Flag(r.ansiGraphics),
      to_string(r.securityLevel),
      to_string(r.totalUploads),
      to_string(r.totalDownloads),
      to_string(r.sfLine14),
      to_string(r.sfLine15),
      to_string(r.timeCreditSeconds),
      Flag(r.sfLine17),
      Flag(r.sfLine18),
      Flag(r.openAtConnectSpeed),
      to_string(r.maxPortSpeed),
      Flag(r.errorCorrecting),
      to_string(r.sfLine22),
      to_string(r.sfLine23),
      to_string(r.nodeNumber),
      to_string(r.maxDownloadsPerDay),
      to_string(r.downloadsToday),
      to_string(r.maxDownloadBytesPerDay),
      to_string(r.downloadBytesToday),
      to_string(r.totalUploadKilobytes),
      to_string(r.totalDownloadKilobytes),
      r.phoneNumber,
      r.location,
      to_string(r.sfLine33),
  };
}

const char* StepText(ReplaceStep step) {
  switch (step) {
    case ReplaceStep::kCreating:
    case ReplaceStep::kRenaming:
      return "  An Error Occurred rewriting ";
    case ReplaceStep::kWriting:
      return "  An Error Occurred appending ";
    case ReplaceStep::kFlushing:
      return "  An Error Occurred flushing ";
    case ReplaceStep::kClosing:
      return "  An Error Occurred closing ";
  }
  // Reached only by a value that is none of the enumerators. With no default label, a compiler can
  // still warn about a step that has no case.
  return "";
}

}  // namespace

std::string SpitfireDropFileText(const CallerRecord& record) {
  return WithCrLf(SpitfireLines(record));
}

std::string SpitfireWriteBackText(const CallerRecord& record, const DropFileSource& source) {
  std::vector<std::string> now = SpitfireLines(record);
  std::vector<std::string> loaded = SpitfireLines(source.loaded);
  for (size_t i = 0; i < now.size() && i < source.linesAsRead.size(); ++i) {
    // A field the door did not change may not even be a number of its width.
    if (now[i] == loaded[i]) now[i] = source.linesAsRead[i];
  }
  return WithCrLf(now);
}

std::string DoorSysDropFileText(const CallerRecord& record, const DropFileSource& source) {
  std::vector<std::string> lines = source.linesAsRead;
  for (const DoorSysNumber& number : kDoorSysNumbers) {
    int32_t now = number.value(record);
    // A change too small to show in the file's units leaves the line alone: a time credit going
    // from 60 to 119 seconds is 1 minute both times.
    if (now == number.value(source.loaded)) continue;
    if (lines.size() < number.line) lines.resize(number.line);
    lines[number.line - 1] = std::to_string(now);
  }
  return WithCrLf(lines);
}

void WriteBackDropFile(pc::dos::FileSystem& files, const CallerRecord& record,
                       const DropFileSource& source, DoorLog& log) {
  std::string name = format::FileNamePart(source.dropFilePath);
  // Only the name comes from the path that was read; the directory is the record's own.
  std::string target = format::EnsureDirSlash(record.bbsDirectory) + name;
  // Logged before the length check, so a refused path also leaves a trace, cut to the limit.
  log.WriteDebugLine("  Preparing to update " + target.substr(0, kTargetLength));
  // A cut name would be another file: the old one stays as it is.
  if (target.size() > kTargetLength) {
    log.WriteLogLine(kDropFileMarker, StepText(ReplaceStep::kCreating) + name);
    return;
  }
  std::string text = source.dropFileIsSpitfire ? SpitfireWriteBackText(record, source)
                                               : DoorSysDropFileText(record, source);
  // The whole text is ready before any file is touched. The result is empty on success, otherwise
  // the step that failed, which picks the wording of the log line.
  if (auto failed = ReplaceFile(files, target, text)) {
    log.WriteLogLine(kDropFileMarker, StepText(*failed) + name);
  }
}

}  // namespace bbs
