#include "transfer/hslink_command.h"

#include "format/path_text.h"
#include "transfer/send_list.h"

namespace transfer {

std::string HsLinkParameters(const run::DoorState& state) {
  std::string parameters = " -P" + std::to_string(state.CallerRecord.comPort);
  parameters += " -U" + state.WorkDirectory;
  if (state.DownloadQueue.count > 0) {
    parameters += " @" + state.DoorDirectory + std::string(kSendListName);
  }
  if (state.DoorConfig.DupeCheck && state.fileAreas) {
    parameters += state.fileAreas->duplicateCheckOption;
  }
  return parameters;
}

std::string SwapFileName(std::string_view temp, std::string_view tmp) {
  std::string_view directory = temp.empty() ? tmp : temp;
  if (directory.empty()) return std::string(kSwapFileName);
  return format::EnsureDirSlash(directory) + std::string(kSwapFileName);
}

}  // namespace transfer
