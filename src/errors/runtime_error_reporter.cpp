#include "errors/runtime_error_reporter.h"

#include <cstring>
#include <string>

#include "errors/report_text.h"
#include "format/path_text.h"
#include "pc/dos/text_file.h"
#include "pc/fatal_signals.h"
#include "screen/video_state.h"

namespace errors {
namespace {

constexpr std::string_view kReportFileName = "MIRALOFT.ERR";

// The local screen as the DOS console: recorded now, at start-up, so that a
// dying program leaves the screen in the mode and cursor size it found.
void CompleteWithLocalScreen(pc::Machine& machine, ReportConsole& console) {
  screen::VideoState start = screen::RecordVideoState(machine.screen());
  if (!console.reset) {
    console.reset = [&machine, start] { screen::RestoreVideoState(machine.screen(), start); };
  }
  if (!console.write) {
    console.write = [&machine](std::string_view text) {
      machine.screen().WriteTeletype(text);
      machine.FlushConsole();
    };
  }
  if (!console.cursorOn) {
    console.cursorOn = [&machine] {
      pc::bios::TextScreen& screen = machine.screen();
      if (!screen.CursorVisible()) screen.SetCursorShape(pc::bios::CursorShape{});
      machine.FlushConsole();
    };
  }
}

// Appends to the report file as the runtime's text files do: created when
// absent, otherwise opened for appending. Every failure is ignored.
void AppendToReportFile(pc::dos::FileSystem& files, std::string_view text) {
  pc::dos::TextFile file(files);
  pc::dos::DosResult<pc::dos::Handle> probe = files.Open(kReportFileName, pc::dos::kReadAccess);
  uint16_t opened;
  if (probe.error == pc::dos::kFileNotFound) {
    opened = file.OpenWrite(kReportFileName);
  } else {
    if (probe.ok()) files.Close(probe.value);
    opened = file.OpenAppend(kReportFileName);
  }
  if (opened != pc::dos::kOk) return;
  file.Write(text);
  file.Close();
}

// What a fatal signal's handler needs, made ready while it is still safe to
// allocate: the report file's host path and the program's name.
struct SignalReportState {
  char hostPath[4096] = {};
  char programName[80] = {};
  ReportText text;
};
SignalReportState gSignalState;

void CopyCut(char* target, size_t capacity, std::string_view source) {
  size_t count = std::min(source.size(), capacity - 1);
  if (count > 0) std::memcpy(target, source.data(), count);
  target[count] = '\0';
}

void ReportFromSignal(void* context, const pc::RuntimeError& error, const pc::DosDate& date,
                      const pc::DosTime& time) {
  auto* state = static_cast<SignalReportState*>(context);
  if (state->hostPath[0] == '\0') return;
  state->text.Clear();
  AppendReportLines(state->text, state->programName, error, date, time);
  pc::SignalSafeAppend(state->hostPath, state->text.view().data(), state->text.view().size());
}

void NotifyFromSignal(void* context, const pc::RuntimeError& error) {
  auto* state = static_cast<SignalReportState*>(context);
  ReportText notice;
  AppendNotice(notice, error);
  state->text.Clear();
  AppendForHostTerminal(state->text, notice.view());
  // The local screen cannot be drawn from here: the notice goes to the host
  // terminal directly, on a cleared screen as in a normal end.
  pc::SignalSafeClearConsole();
  pc::SignalSafeWriteConsole(state->text.view().data(), state->text.view().size());
}

void PrepareSignalReport(pc::Machine& machine, std::string_view programName) {
  pc::dos::DosResult<std::string> hostPath = machine.files().HostPath(kReportFileName);
  CopyCut(gSignalState.hostPath, sizeof(gSignalState.hostPath),
          hostPath.ok() ? std::string_view(hostPath.value) : std::string_view());
  CopyCut(gSignalState.programName, sizeof(gSignalState.programName), programName);
  pc::FatalSignalGuard::SetReporter({ReportFromSignal, NotifyFromSignal, &gSignalState});
}

void Report(pc::Machine& machine, const ReportConsole& console, const std::string& programName) {
  if (!machine.runtimeError) return;
  pc::RuntimeError error = *machine.runtimeError;
  console.reset();
  ReportText text;
  AppendReportLines(text, programName, error, machine.clock().Date(), machine.clock().Time());
  AppendToReportFile(machine.files(), text.view());
  text.Clear();
  AppendNotice(text, error);
  console.write(text.view());
  // Handled: the runtime prints no message of its own.
  machine.runtimeError.reset();
  console.cursorOn();
  machine.exitCode = error.number;
}

}  // namespace

void InstallRuntimeErrorReporter(pc::Machine& machine, ReportConsole console) {
  std::string programName = format::FileNamePart(machine.programPath());
  PrepareSignalReport(machine, programName);
  CompleteWithLocalScreen(machine, console);
  machine.exitProcedures().Install([&machine, console = std::move(console), programName] {
    Report(machine, console, programName);
  });
}

}  // namespace errors
