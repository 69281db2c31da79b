// hslink -P<port> -U<upload directory> [@<send list>] [-NO<directory list>] [FILE...]
//
// The transfer program the door runs as HSLINK.EXE. Its paths are DOS paths,
// mapped through the machine file the door runs on (TANDREL_MACHINE). It sends
// the files of the send list with ZMODEM, then receives the caller's files
// into the upload directory, over its standard input and output (the caller's
// line), with the lrzsz programs. Before it receives, it tells the caller
// how to upload or finish; the machine file's [exec] upload wait bounds how
// long each side waits for the caller's ZMODEM program. Progress goes to
// standard error (the door's console). Exit code 0 only when every file was
// sent and the receive ended cleanly with the caller still on the line; 1
// when a transfer failed or the caller hung up; 2 when it could not start.

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "hslink/caller_notice.h"
#include "hslink/child_program.h"
#include "hslink/command_line.h"
#include "hslink/dos_paths.h"
#include "hslink/send_plan.h"
#include "hslink/transfer_phases.h"

namespace {

constexpr int kTransferFailed = 1;
constexpr int kCannotStart = 2;
constexpr int kReceiverEndMilliseconds = 1000;

std::atomic<bool> stopRequested{false};
// The door that started this program; a door that is gone leaves nobody to
// hand the line back to.
pid_t door = 0;

void Say(std::string_view line) {
  // The door's console is a DOS screen: lines end in CR LF.
  std::string text = "hslink: " + std::string(line) + "\r\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void OnEndingSignal(int signal) {
  stopRequested = true;
  pid_t child = hslink::runningChild;
  if (child > 0) kill(child, signal);
}

void CatchEndingSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    // A signal ignored when this program started (under nohup) stays so.
    struct sigaction found {};
    if (sigaction(signal, nullptr, &found) == 0 && found.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
  signal(SIGPIPE, SIG_IGN);
}

std::optional<std::filesystem::path> UploadDirectory(const hslink::CommandLine& line,
                                                     const hslink::DosPaths& paths) {
  std::error_code error;
  if (line.uploadDirectory.empty()) return std::filesystem::current_path(error);
  auto host = paths.HostPathOf(line.uploadDirectory);
  if (!host || !std::filesystem::is_directory(*host, error)) return std::nullopt;
  return std::filesystem::path(*host);
}

bool StopNow() {
  return stopRequested || getppid() != door;
}

}  // namespace

int main(int argc, char** argv) {
  door = getppid();
  CatchEndingSignals();
  hslink::CommandLine line = hslink::ParseCommandLine({argv + 1, argv + argc});
  for (const std::string& option : line.ignored) Say("ignoring " + option);

  pc::MachineConfig machine;
  try {
    machine = hslink::LoadDoorMachine();
  } catch (const std::exception& failure) {
    Say(failure.what());
    return kCannotStart;
  }
  hslink::DosPaths paths(machine);
  auto uploads = UploadDirectory(line, paths);
  if (!uploads) {
    Say("no upload directory " + line.uploadDirectory);
    return kCannotStart;
  }
  auto sz = hslink::FindHostProgram({"sz", "lsz"});
  auto rz = hslink::FindHostProgram({"rz", "lrz"});
  if (!sz || !rz) {
    Say("cannot find the lrzsz programs sz and rz");
    return kCannotStart;
  }

  hslink::LineModes lineAsFound(STDIN_FILENO);
  hslink::SendPlan plan = hslink::PlanSends(line, paths);
  for (const std::string& problem : plan.problems) Say(problem);
  Say("COM" + std::to_string(line.port) + ": " + std::to_string(plan.hostFiles.size()) +
      " file(s) to send, receiving into " + uploads->string());
  hslink::PhaseSettings phase;
  phase.answerWaitSeconds = static_cast<int>(machine.uploadWaitSeconds);
  phase.stopNow = StopNow;
  hslink::SendResult sent = hslink::SendFiles(*sz, plan.hostFiles, phase, Say);
  auto sendEnded = std::chrono::steady_clock::now();

  // A caller whose terminal did not answer the offer of files has no ZMODEM
  // program to upload with either: the door is given back within one wait.
  hslink::ReceiveResult received;
  if (sent.unanswered) received.clean = true;
  bool callerThere = !sent.lineGone && !StopNow();
  if (callerThere && !sent.unanswered) {
    // The caller's receiver reads on for a moment after the session's end,
    // and would take the prompt with it.
    if (sent.sent > 0) poll(nullptr, 0, kReceiverEndMilliseconds);
    hslink::TellCaller(STDOUT_FILENO, hslink::kUploadPrompt);
    hslink::ReceiveSettings settings;
    settings.rzProgram = *rz;
    settings.uploadDirectory = *uploads;
    settings.phase = phase;
    settings.answerWaitFrom = sendEnded;
    received = hslink::ReceiveFiles(settings, Say);
  }
  if (callerThere && sent.sent == 0 && received.placed.empty() && received.clean) {
    hslink::TellCaller(STDOUT_FILENO, hslink::kNothingExchanged);
  }

  bool allSent = sent.ok && plan.problems.empty();
  Say("sent " + std::to_string(sent.sent) + " of " +
      std::to_string(plan.hostFiles.size() + plan.problems.size()) + ", received " +
      std::to_string(received.placed.size()) + (allSent && received.clean ? "" : "; incomplete"));
  return allSent && received.clean && !StopNow() ? 0 : kTransferFailed;
}
