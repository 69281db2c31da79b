#include "errors/runtime_error_reporter.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "errors/report_text.h"
#include "format/path_text.h"
#include "pc/dos/text_file.h"
#include "pc/fatal_signals.h"

namespace errors {
namespace {

constexpr std::string_view kReportFileName = "MIRALOFT.ERR";

void WriteToStandardError(std::string_view cp437) {
  ReportText host;
  AppendForHostTerminal(host, cp437);
  std::fwrite(host.view().data(), 1, host.view().size(), stderr);
  std::fflush(stderr);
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
  if (console.reset) console.reset();
  ReportText text;
  AppendReportLines(text, programName, error, machine.clock().Date(), machine.clock().Time());
  AppendToReportFile(machine.files(), text.view());
  text.Clear();
  AppendNotice(text, error);
  if (console.write) {
    console.write(text.view());
  } else {
    WriteToStandardError(text.view());
  }
  // Handled: the runtime prints no message of its own.
  machine.runtimeError.reset();
  if (console.cursorOn) console.cursorOn();
  machine.exitCode = error.number;
}

}  // namespace

void InstallRuntimeErrorReporter(pc::Machine& machine, ReportConsole console) {
  std::string programName = format::FileNamePart(machine.programPath());
  PrepareSignalReport(machine, programName);
  machine.exitProcedures().Install([&machine, console = std::move(console), programName] {
    Report(machine, console, programName);
  });
}

}  // namespace errors
