#include "transfer/received_file_checks.h"

#include <algorithm>

#include "format/path_text.h"
#include "pc/archive_description.h"
#include "term/palette.h"
#include "term/serial/serial_port.h"
#include "transfer/description_lines.h"
#include "transfer/failed_uploads.h"
#include "transfer/upload_test.h"

namespace transfer {
namespace {

// The name, size and date columns before a listing line's description.
constexpr size_t kColumnsBefore = 33;
constexpr size_t kNameColumns = 12;

bool ForSysOpOnly(std::string_view description) {
  return !description.empty() && description.front() == '\\';
}

}  // namespace

ReceivedFileChecks::ReceivedFileChecks(run::DoorState& state, pc::Machine& machine, bool tellCaller)
    : state_(state), machine_(machine), tellCaller_(tellCaller) {}

bool ReceivedFileChecks::Admit(std::string_view name, const std::string& file,
                               std::string& description) {
  const run::DoorConfig& config = state_.DoorConfig;
  if (config.UploadTest.empty() && !config.ArchiveDescriptions) return true;
  if (!config.UploadTest.empty() && !PassesUploadTest(name, file)) return false;
  if (config.ArchiveDescriptions && !file.empty()) AddArchiveDescription(name, file, description);
  return true;
}

bool ReceivedFileChecks::PassesUploadTest(std::string_view name, const std::string& hostFile) {
  if (hostFile.empty()) {
    TurnAwayFailed(name, "not found");
    return false;
  }
  // The door is closing (the caller or the SysOp ended it, perhaps during
  // this very test): no time is left to test, and an untested file is never
  // placed, so it waits for the SysOp beside the failed ones.
  if (!tellCaller_) {
    TurnAwayFailed(name, "not tested, the door was closing");
    return false;
  }
  // The door's own wait hook, as on every wait of the line. A caller who
  // hangs up once the upload is over must not lose it, though: with the
  // carrier gone the test runs out and the file is placed, and the door
  // ends at its next read of the line, as it does without a test.
  serial::SerialPort* port = state_.terminal.port();
  std::function<void()> waitHook;
  if (port != nullptr) {
    waitHook = [port] {
      if (port->CarrierDetect()) port->WaitHook();
    };
  }
  UploadTestResult result = RunUploadTest(machine_, waitHook, state_.DoorConfig.UploadTest,
                                          hostFile, state_.DoorConfig.UploadTestSeconds);
  if (result.passed) return true;
  TurnAwayFailed(name, result.outcome);
  return false;
}

void ReceivedFileChecks::TurnAwayFailed(std::string_view name, std::string_view outcome) {
  term::Terminal& caller = state_.terminal;
  std::string shown(name);
  if (tellCaller_) {
    caller.SendLine(caller.AnsiEnabled
                        ? term::BlinkingLightRed() + "Whoops!  " + term::Yellow() + shown +
                              term::BrightWhite() + " failed the SysOp's upload test!"
                        : "Whoops!  " + shown + " failed the SysOp's upload test!");
    caller.SendLine("");
  }
  state_.doorLog.WriteLogLine(bbs::kEventMarker,
                              "  Upload test failed for " + shown + ": " + std::string(outcome));
  MoveToFailedFolder(machine_.files(), state_.DoorDirectory, WorkPath(name), name);
}

void ReceivedFileChecks::AddArchiveDescription(std::string_view name, const std::string& hostFile,
                                               std::string& description) {
  if (ForSysOpOnly(description)) return;
  std::optional<std::string> text = pc::ReadArchiveDescription(hostFile);
  if (!text) return;
  std::vector<std::string> lines = DescriptionLines(*text);
  size_t columnsBefore = kColumnsBefore + (std::max(name.size(), kNameColumns) - kNameColumns);
  description = WithContinuationLines(description, lines, columnsBefore);
}

std::string ReceivedFileChecks::WorkPath(std::string_view name) const {
  return format::EnsureDirSlash(state_.WorkDirectory) + std::string(name);
}

}  // namespace transfer
