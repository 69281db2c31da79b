#pragma once

#include <string>
#include <string_view>

#include "pc/machine.h"
#include "run/door_state.h"

namespace transfer {

// What the SysOp's configuration asks of a received file before it is
// placed: the upload test (TEST=) and the archive's own description (DIZ).
// Without those keys it does nothing at all.
class ReceivedFileChecks {
 public:
  // Without tellCaller (the door is closing) nothing is sent to the caller,
  // and a file that needs the upload test is not tested but turned away.
  ReceivedFileChecks(run::DoorState& state, pc::Machine& machine, bool tellCaller = true);

  // For the received file `name`, whose host file is `hostFile`. False when it failed the
  // upload test: it is then out of the work directory (in the door's
  // FAILED folder), never counted, logged, and the caller is told.
  // Otherwise the archive's description lines go after `description` (the
  // first one standing in for an empty description), unless that is meant
  // for the SysOp only.
  bool Admit(std::string_view name, const std::string& hostFile, std::string& description);

 private:
  bool PassesUploadTest(std::string_view name, const std::string& hostFile);
  void TurnAwayFailed(std::string_view name, std::string_view outcome);
  void AddArchiveDescription(std::string_view name, const std::string& hostFile,
                             std::string& description);
  std::string WorkPath(std::string_view name) const;

  run::DoorState& state_;
  pc::Machine& machine_;
  bool tellCaller_;
};

}  // namespace transfer
