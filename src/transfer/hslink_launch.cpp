/*
 * Runs the external transfer program for the caller and reports how it went. LaunchHsLink drives
 * the steps in a fixed order: title and optional confirmation, finding the program, giving up the
 * serial port, running the child, taking the port back, then reporting and a pause. ReleasePort
 * and TakePortBack bracket Execute and share the saved port state in transfer_, so that door and
 * child do not drive the port together. The outcome is left in state_ as transferSucceeded and
 * transferSeconds.
 */
#include "transfer/hslink_launch.h"

#include <optional>

#include "format/case_map.h"
#include "format/text.h"
#include "pc/tick_count.h"
#include "run/clock_time_text.h"
#include "run/find_on_path.h"
#include "run/version.h"
#include "run/work_directory.h"
#include "screen/local_screen.h"
#include "term/abort_reason.h"
#include "term/key_code.h"
#include "term/palette.h"
#include "term/serial/serial_port.h"
#include "transfer/caller_key.h"
#include "transfer/hslink_command.h"
#include "transfer/transfer_status.h"

namespace transfer {
namespace {

constexpr uint32_t kDrainTicks = 1092;  // about 60 seconds
constexpr int32_t kStopwatchSeconds = 43200;
constexpr uint16_t kErrorPauseMs = 3000;
constexpr uint32_t kAfterRunDelayMs = 2000;

constexpr std::string_view kBeginning = "Beginning HS/Link transfer now!";

// An empty result tells ReportResult that the code is not one of the executor's own and is to be
// shown as a number.
std::string_view ResultText(int16_t result) {
  switch (result) {
    case -2:
      return "DOS setblock error before EXEC call!";
    case -3:
      return "DOS setblock error after EXEC call!";
    case -4:
      return "Insufficient memory to run HSLink!";
    case -5:
      return "Unable to allocate EMS or open swap file!";
    default:
      return {};
  }
}

}  // namespace

HsLinkLaunch::HsLinkLaunch(run::DoorServices& host, run::DoorState& state, pc::Machine& machine,
                           Executor& executor, TransferState& transfer)
    : host_(host), state_(state), machine_(machine), executor_(executor), transfer_(transfer) {}

void HsLinkLaunch::LaunchHsLink() {
  term::Terminal& caller = state_.terminal;
  const run::DoorConfig& config = state_.DoorConfig;
  // Cleared before the prompt, so a caller who aborts there does not leave the success of an
  // earlier run standing.
  state_.transferSucceeded = false;
  caller.localScreen().SetWindow(screen::kWholeScreen);
  caller.ClearScreen();
  SendTitle();
  if (config.AllowLogoff && !Confirm()) return;
  SendBeginning();

  std::string program = FindTransferProgram();
  caller.localScreen().GoTo(1, 1);
  ShowTransferStatus(machine_.screen(), state_, Now());
  std::string swapFile =
      run::SwapFileFor(machine_.Environment("TEMP").value_or(""),
                       machine_.Environment("TMP").value_or(""), state_.CallerRecord.nodeNumber);
  // Without this the in-place run skips stage 1 when a command is given, and ExecStageHook has no
  // memory figure to log.
  executor_.SetInPlaceReportMemory(true);
  std::string command = program + HsLinkParameters(state_);

  // From here to TakePortBack the port is deactivated, so text for the caller has to wait; the
  // lines in between go to the log.
  ReleasePort();
  transfer_.stopwatch.StartSeconds(Now(), kStopwatchSeconds);
  state_.doorLog.WriteDebugLine("  Command = " + command);
  int16_t result = Execute(command, swapFile);
  uint16_t returnCode = executor_.ChildReturnCode();
  if (config.SwapOut) state_.doorLog.WriteDebugLine("  Swap File Name = " + swapFile);
  // The time the child ran must not count as the caller's inactivity.
  caller.RestartInactivityTimer();
  // Both are needed: result tells whether the child ran, returnCode how it ended. The high byte
  // holds the termination kind, so 0x0100 is a failure although its exit code is 0.
  state_.transferSucceeded = result == 0 && returnCode == 0;
  // Taken before the port comes back and the pauses start, so they do not add to the transfer
  // time.
  state_.transferSeconds = transfer_.stopwatch.ElapsedSeconds(Now());
  TakePortBack();

  ReportResult(result);
  LogCompletion(result, returnCode);
  PauseAfterRun();
  // The protocol's last bytes must not be read as the caller's keys.
  if (serial::SerialPort* port = LinePort()) port->FlushInput();
}

// Null in local mode even if the terminal has a port, so its users need to test just the pointer.
serial::SerialPort* HsLinkLaunch::LinePort() {
  serial::SerialPort* port = state_.terminal.port();
  return state_.terminal.LocalMode ? nullptr : port;
}

// The machine file of a test or a trial may let the pause end once the line
// has been quiet a while: the protocol's last bytes have come by then. It is
// never longer than the pause itself.
void HsLinkLaunch::PauseAfterRun() {
  std::optional<uint32_t> quiet = machine_.config().quietAfterRunMilliseconds;
  if (!quiet) return machine_.Delay(kAfterRunDelayMs);
  serial::SerialPort* port = LinePort();
  auto heard = [port] { return port ? port->InputUsed() : 0; };
  pc::Clock& clock = machine_.clock();
  const uint64_t longest = pc::TicksIn(kAfterRunDelayMs);
  const uint64_t quietTicks = pc::TicksIn(*quiet);
  uint32_t start = clock.Ticks();
  uint32_t lastHeard = start;
  uint16_t waiting = heard();
  // Each change in the input count restarts the quiet time. With 500 ms of quiet asked for and the
  // last change at 800 ms, the pause ends near 1300 ms; a line that stays busy ends it at 2000 ms.
  // Without a port the count stays 0 and the quiet time alone decides.
  while (pc::TicksSince(start, clock.Ticks()) < longest &&
         pc::TicksSince(lastHeard, clock.Ticks()) < quietTicks) {
    machine_.Idle();
    if (heard() != waiting) {
      waiting = heard();
      lastHeard = clock.Ticks();
    }
  }
}

void HsLinkLaunch::SendTitle() {
  term::Terminal& caller = state_.terminal;
  // Centred before the colour codes are added, so these take nothing from the 79 columns.
  std::string title = format::CenterText(run::TitleLine(), 79);
  caller.SendLine(caller.AnsiEnabled ? term::BrightWhiteOnBlue() + title + term::ResetColor()
                                     : title);
}

void HsLinkLaunch::SendBeginning() {
  term::Terminal& caller = state_.terminal;
  caller.SendLine("");
  // The colour sequence counts into the centring width.
  caller.SendLine(caller.AnsiEnabled
                      ? format::CenterText(term::BlinkingLightRed() + std::string(kBeginning), 93) +
                            term::ResetColor()
                      : format::CenterText(kBeginning, 79));
  caller.SendLine("");
}

bool HsLinkLaunch::Confirm() {
  term::Terminal& caller = state_.terminal;
  caller.SendLine("");
  SendPrompt();
  uint8_t key = 0;
  // Other keys, and the 0 of a remote wait that brought none, go round again. There is no limit
  // here: for a remote caller the timeout inside ReadTransferKey ends an unanswered prompt.
  while (key != term::kKeyEnter && key != term::kKeyEsc && key != 'A' && key != 'G') {
    key = static_cast<uint8_t>(
        format::UpperChar(static_cast<char>(ReadTransferKey(state_.terminal, host_))));
  }
  caller.SendLine("");
  if (key == term::kKeyEsc || key == 'A') return false;
  // Assigned for Enter as well, which takes back a goodbye chosen before an earlier transfer.
  state_.HangUpOnClose = key == 'G';
  return true;
}

void HsLinkLaunch::SendPrompt() {
  term::Terminal& caller = state_.terminal;
  if (!caller.AnsiEnabled) {
    caller.SendText("<G>oodbye after transfer, <A>bort, or <ENTER> to start transfer? ");
    return;
  }
  const std::string& white = term::BrightWhite();
  const std::string& yellow = term::Yellow();
  caller.SendText(white + "<" + yellow + "G" + white + ">oodbye after transfer, <" + yellow + "A" +
                  white + ">bort, or <" + yellow + "ENTER" + white + "> to start transfer? ");
}

std::string HsLinkLaunch::FindTransferProgram() {
  std::optional<std::string> found =
      run::FindOnPath(machine_, kTransferProgramName, state_.DoorDirectory);
  // AbortDoor must not return, since the next line dereferences found.
  if (!found) host_.AbortDoor(term::kTransferProgramMissing);
  pc::dos::DosResult<std::string> full = machine_.files().FullPath(*found);
  // If DOS cannot expand the path, the one the search gave is used as it stands.
  return full.ok() ? full.value : *found;
}

void HsLinkLaunch::ReleasePort() {
  serial::SerialPort* port = state_.terminal.port();
  if (state_.terminal.LocalMode || port == nullptr) return;
  // First the output buffer drains, then the transmitter; giving up the port sooner could cut off
  // the end of the text just sent.
  port->DrainOutput(kDrainTicks);
  // The transmitter empties by itself unless the caller is gone.
  while (!port->TransmitterEmpty() && port->CarrierDetect()) machine_.Idle();
  // Saved while the port is still active, so TakePortBack restores the door's own settings and not
  // what Deactivate leaves.
  port->SaveState(transfer_.uartSave);
  port->Deactivate(true);
}

// Makes the same test as ReleasePort, so uartSave is read back just when it was filled. The state
// is restored before the port is activated again.
void HsLinkLaunch::TakePortBack() {
  serial::SerialPort* port = state_.terminal.port();
  if (state_.terminal.LocalMode || port == nullptr) return;
  port->RestoreState(transfer_.uartSave);
  port->Activate(true);
}

int16_t HsLinkLaunch::Execute(const std::string& command, const std::string& swapFile) {
  // Inside this class the bare name ExecStageHook means the member function, so the type needs its
  // namespace.
  transfer::ExecStageHook hook = [this](uint8_t stage, uint16_t value) {
    this->ExecStageHook(stage, value);
  };
  // The false keeps the shell out of it, so the return code read afterwards is the transfer
  // program's own.
  if (state_.DoorConfig.SwapOut) return executor_.ExecSwapped(command, false, hook, swapFile);
  return executor_.ExecInPlace(command, false, hook);
}

void HsLinkLaunch::ExecStageHook(uint8_t stage, uint16_t value) {
  // Stage 1 is the one that brings the kilobytes left for the child. The port is already given up
  // at this point, hence the log and not the caller's screen.
  if (stage != 1 || !state_.DebugMode) return;
  bbs::DoorLog& log = state_.doorLog;
  if (state_.DoorConfig.SwapOut) {
    const SwapState& swap = executor_.swapState();
    log.WriteLogLine(bbs::kDebugMarker,
                     "  " + std::to_string(swap.bytesToSwap) +
                         (swap.emsActive ? " bytes are being swapped to EMS..."
                                         : " bytes are being swapped to disk..."));
  }
  log.WriteLogLine(bbs::kDebugMarker,
                   "  Approximately " + std::to_string(value) + "K of RAM available.");
}

// Runs after TakePortBack because it sends to the caller. A result of -4 gives the memory text,
// and 8 gives "DOS Error Code = 8"; the exact cause goes to the local screen and the log, while
// the caller gets a general message.
void HsLinkLaunch::ReportResult(int16_t result) {
  if (result == 0) return;
  std::string text(ResultText(result));
  if (text.empty()) text = "DOS Error Code = " + std::to_string(result);
  term::Terminal& caller = state_.terminal;
  caller.WriteLocalLine(text);
  state_.doorLog.WriteLogLine(bbs::kErrorMarker, "  " + text);
  caller.SendLine("\aAn error occured during shell to HS/Link!!");
  caller.PauseMs(kErrorPauseMs);
}

void HsLinkLaunch::LogCompletion(int16_t result, uint16_t returnCode) {
  // A transfer program that never ran has no return code to give: whatever
  // DOS still holds from an earlier child is not its result.
  std::string text = result == 0
                         ? "  HS/Link completed at " + run::ClockTimeText(machine_.clock()) +
                               " with return code = " + std::to_string(returnCode)
                         : "  HS/Link could not be run at " + run::ClockTimeText(machine_.clock()) +
                               ", result = " + std::to_string(result);
  state_.doorLog.WriteLogLine(bbs::kEventMarker, text);
  if (state_.DebugMode) state_.terminal.SendLine(std::string(bbs::kDebugMarker) + text);
}

}  // namespace transfer
