#include <span>

#include "bbs/drop_file.h"
#include "bbs/whole_write.h"
#include "format/path_text.h"

namespace bbs {
namespace {

constexpr size_t kTargetLength = 79;

std::string Flag(bool value) {
  return value ? "TRUE" : "FALSE";
}

// A DOOR.SYS line that carries a number of the record, in the file's units.
struct DoorSysNumber {
  size_t line;
  int32_t (*value)(const CallerRecord&);
};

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

std::string WithCrLf(std::span<const std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The replacement is written under a name of its own in the same directory,
// so that the rename that puts it in place stays on one drive.
std::string SiblingPath(const std::string& target, std::string_view extension) {
  std::string name = format::FileNamePart(target);
  std::string directory = target.substr(0, target.size() - name.size());
  return directory + name.substr(0, name.find('.')) + std::string(extension);
}

enum class WriteStep { kRewriting, kAppending, kFlushing, kClosing };

const char* StepText(WriteStep step) {
  switch (step) {
    case WriteStep::kRewriting:
      return "  An Error Occurred rewriting ";
    case WriteStep::kAppending:
      return "  An Error Occurred appending ";
    case WriteStep::kFlushing:
      return "  An Error Occurred flushing ";
    case WriteStep::kClosing:
      return "  An Error Occurred closing ";
  }
  return "";
}

// Writes `text` beside `target` and renames it into place; the step that
// failed, if any. The old file is untouched until the rename.
std::optional<WriteStep> ReplaceFile(pc::dos::FileSystem& files, const std::string& target,
                                     const std::string& text) {
  std::string replacement = SiblingPath(target, ".$$$");
  auto created = files.Create(replacement);
  if (!created.ok()) return WriteStep::kRewriting;
  pc::dos::Handle handle = created.value;
  std::optional<WriteStep> failed;
  if (WriteWhole(files, handle, text) != pc::dos::kOk) {
    failed = WriteStep::kAppending;
  } else if (files.Commit(handle) != pc::dos::kOk) {
    failed = WriteStep::kFlushing;
  }
  if (files.Close(handle) != pc::dos::kOk && !failed) failed = WriteStep::kClosing;
  // One replacing rename: at every moment one whole drop file, old or new,
  // stands under the name.
  if (!failed && files.RenameReplacing(replacement, target) != pc::dos::kOk) {
    failed = WriteStep::kRewriting;
  }
  if (failed) files.Delete(replacement);
  return failed;
}

}  // namespace

std::string SpitfireDropFileText(const CallerRecord& r) {
  using std::to_string;
  const std::string lines[kSpitfireDropFileLines] = {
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
  return WithCrLf(lines);
}

std::string DoorSysDropFileText(const CallerRecord& record, const DropFileSource& source) {
  std::vector<std::string> lines = source.doorSysLines;
  for (const DoorSysNumber& number : kDoorSysNumbers) {
    int32_t now = number.value(record);
    if (now == number.value(source.loaded)) continue;
    if (lines.size() < number.line) lines.resize(number.line);
    lines[number.line - 1] = std::to_string(now);
  }
  return WithCrLf(lines);
}

void WriteBackDropFile(pc::dos::FileSystem& files, const CallerRecord& record,
                       const DropFileSource& source, DoorLog& log) {
  std::string name = format::FileNamePart(source.dropFilePath);
  std::string target = (record.bbsDirectory + name).substr(0, kTargetLength);
  log.WriteDebugLine("  Preparing to update " + target);
  std::string text = source.dropFileIsSpitfire ? SpitfireDropFileText(record)
                                               : DoorSysDropFileText(record, source);
  if (auto failed = ReplaceFile(files, target, text)) {
    log.WriteLogLine(kDropFileMarker, StepText(*failed) + name);
  }
}

}  // namespace bbs
