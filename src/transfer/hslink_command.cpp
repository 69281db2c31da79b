/*
 * Builds the transfer program's parameter text from the run's state; port 2 with nothing queued
 * and no duplicate check gives " -P2 -U" and the work directory.
 */
#include "transfer/hslink_command.h"

#include "run/work_directory.h"

namespace transfer {

std::string HsLinkParameters(const run::DoorState& state) {
  std::string parameters = " -P" + std::to_string(state.CallerRecord.comPort);
  parameters += " -U" + state.WorkDirectory;
  if (state.DownloadQueue.count > 0) {
    parameters += " @" + run::SendListFor(state.DoorDirectory, state.CallerRecord.nodeNumber);
  }
  if (state.DoorConfig.DupeCheck && state.fileAreas) {
    parameters += state.fileAreas->duplicateCheckOption;
  }
  return parameters;
}

}  // namespace transfer
