#include "transfer/upload_placement.h"

#include "format/case_map.h"
#include "format/path_text.h"
#include "run/door_config.h"
#include "run/work_directory.h"

namespace transfer {
namespace {

constexpr uint16_t kIsDevice = 0x0080;

// The node's scratch name for a copy under way: never a name an upload takes,
// since every name of that form is the door's.
std::string ScratchName(uint8_t nodeNumber) {
  return "TDLTR" + run::NodeNumberText(nodeNumber) + ".$$$";
}

}  // namespace

bool IsDoorFileName(std::string_view name, const run::DoorState& state, pc::Machine& machine) {
  std::string upper = format::UpperText(name);
  constexpr std::string_view kFixed[] = {
      "HSLINK.EXE",   "TANDREL.CFG", "TANDREL.EXE",  "TANDREL.SWP", "FILES.2GO",
      "FILEDIRS.LIS", "SFFILES.BBS", "HEYSYSOP.LOG", "CALLERS.TMP",
  };
  for (std::string_view fixed : kFixed) {
    if (upper == fixed) return true;
  }
  // Every node's send list, swap file, work directory and scratch copy.
  if (upper.starts_with("FILES") && upper.ends_with(".2GO")) return true;
  if (upper.starts_with("TDLTR")) return true;
  const std::string named[] = {
      format::FileNamePart(machine.programPath()),
      format::FileNamePart(state.doorLog.logFilePath),
      format::FileNamePart(run::ConfigFileNameFrom(state.CommandLine.SwitchValue("/C"))),
  };
  for (const std::string& own : named) {
    if (!own.empty() && upper == format::UpperText(own)) return true;
  }
  return false;
}

bool UnreadableAs(pc::dos::FileSystem& files, std::string_view path) {
  pc::dos::DosResult<pc::dos::Handle> opened = files.Open(path, pc::dos::kReadAccess);
  if (!opened.ok()) return opened.error != pc::dos::kFileNotFound;
  pc::dos::DosResult<uint16_t> information = files.DeviceInformation(opened.value);
  files.Close(opened.value);
  return information.ok() && (information.value & kIsDevice) != 0;
}

Filed FileInto(pc::dos::FileSystem& files, CopyFileCalls& copyCalls, std::span<uint8_t> buffer,
               uint8_t openMode, const ReceivedFile& file, std::string_view directory,
               uint8_t nodeNumber) {
  std::string target = std::string(directory) + file.name;
  // The name is claimed first, empty, in one step that fails when anything
  // stands under it (another node's upload, a long name whose alias this
  // is): two nodes filing one name at once cannot both win.
  if (files.GetAttributes(target).ok()) return {};
  pc::dos::DosResult<pc::dos::Handle> claim = files.CreateNew(target);
  if (!claim.ok()) return {};
  files.Close(claim.value);
  std::string scratch = std::string(directory) + ScratchName(nodeNumber);
  files.SetAttributes(scratch, 0);
  files.Delete(scratch);  // this node's own, left by a run that ended mid-copy
  Filed filed;
  filed.copyResult = CopyFile(copyCalls, file.hostPath, scratch, buffer, openMode);
  if (filed.copyResult != kCopied || files.RenameReplacing(scratch, target) != pc::dos::kOk) {
    files.Delete(scratch);  // a copy that could not be closed is no copy either
    files.Delete(target);   // the empty claim, ours
    return filed;
  }
  files.Delete(file.hostPath);
  filed.placed = true;
  return filed;
}

}  // namespace transfer
