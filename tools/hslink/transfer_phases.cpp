#include "hslink/transfer_phases.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>

#include "hslink/caller_answer.h"
#include "hslink/child_program.h"
#include "hslink/received_files.h"

namespace hslink {
namespace {

std::string AfterMarker(std::string_view line, std::string_view marker) {
  size_t at = line.find(marker);
  return at == std::string_view::npos ? std::string()
                                      : std::string(line.substr(at + marker.size()));
}

std::string Describe(const ChildEnd& end) {
  if (end.ending == ChildEnding::kLineGone) return "ended: the caller hung up";
  if (end.ending == ChildEnding::kStalled) return "ended: nothing moved on the line";
  if (end.exited) return "ended with exit code " + std::to_string(end.exitCode);
  if (end.signal != 0) return "ended by signal " + std::to_string(end.signal);
  return "could not be started";
}

bool Elapsed(std::chrono::steady_clock::time_point since, int seconds) {
  return std::chrono::steady_clock::now() - since > std::chrono::seconds(seconds);
}

ChildWatch WatchFor(const PhaseSettings& phase, CallerAnswerWatch& answer) {
  ChildWatch watch;
  watch.onLineBytes = [&answer](std::string_view bytes) { answer.Take(bytes); };
  watch.quietLimit = phase.quietLimit;
  return watch;
}

// A private directory for one receive, inside the upload directory so that
// placing a file is a rename on the same file system.
std::optional<std::filesystem::path> MakeStaging(const std::filesystem::path& uploadDirectory) {
  std::string pattern = (uploadDirectory / ".hslink-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  return std::filesystem::path(pattern);
}

// The file a broken-off session was writing, when it is still there.
void DiscardUnfinished(const std::filesystem::path& staging, const std::string& sentName) {
  std::filesystem::path file = (staging / sentName).lexically_normal();
  auto [stagingEnd, fileAt] = std::mismatch(staging.begin(), staging.end(), file.begin());
  if (stagingEnd != staging.end() || file == staging) return;
  std::error_code ignored;
  if (std::filesystem::is_regular_file(file, ignored)) std::filesystem::remove(file, ignored);
}

}  // namespace

SendResult SendFiles(const std::string& szProgram, const std::vector<std::string>& hostFiles,
                     const PhaseSettings& phase, const Report& report) {
  SendResult result;
  if (hostFiles.empty()) {
    result.ok = true;
    return result;
  }
  std::vector<std::string> argv = {szProgram, "-v", "--"};
  argv.insert(argv.end(), hostFiles.begin(), hostFiles.end());
  CallerAnswerWatch answer;
  ChildWatch watch = WatchFor(phase, answer);
  auto begun = std::chrono::steady_clock::now();
  bool noReceiver = false;
  watch.giveUp = [&] {
    if (phase.stopNow && phase.stopNow()) return true;
    // Keys do not end the send: the caller's Enter for the door may come late.
    noReceiver = !answer.zmodemHeard() && Elapsed(begun, phase.answerWaitSeconds);
    return noReceiver;
  };
  watch.onLine = [&](std::string_view line) {
    if (line.starts_with("Sending: ")) {
      report("sending " + AfterMarker(line, "Sending: "));
    } else if (line.find("skipped: ") != std::string_view::npos) {
      std::string name = AfterMarker(line, "skipped: ");
      result.notSent.push_back(name);
      report("the caller skipped " + name);
    } else {
      report(line);
    }
  };
  ChildEnd end = RunChild(argv, "", LineFds{STDIN_FILENO, STDOUT_FILENO}, watch);
  result.lineGone = end.ending == ChildEnding::kLineGone;
  result.unanswered = noReceiver;
  if (!end.Succeeded()) {
    report(noReceiver ? std::string("the caller's program did not answer")
                      : "the send " + Describe(end));
    result.notSent.assign(hostFiles.begin(), hostFiles.end());
    return result;
  }
  result.sent = static_cast<int>(hostFiles.size() - result.notSent.size());
  result.ok = result.notSent.empty();
  return result;
}

ReceiveResult ReceiveFiles(const ReceiveSettings& settings, const Report& report) {
  ReceiveResult result;
  auto staging = MakeStaging(settings.uploadDirectory);
  if (!staging) {
    report("cannot receive into " + settings.uploadDirectory.string());
    return result;
  }
  const PhaseSettings& phase = settings.phase;
  bool started = false;
  bool stopped = false;
  CallerAnswer endedOn = CallerAnswer::kZmodem;
  std::string current;
  auto begun = settings.answerWaitFrom;
  CallerAnswerWatch answer;
  ChildWatch watch = WatchFor(phase, answer);
  watch.onLine = [&](std::string_view line) {
    if (line.starts_with("Receiving: ")) {
      started = true;
      current = AfterMarker(line, "Receiving: ");
      report("receiving " + current);
    } else if (!line.starts_with("rz waiting to receive")) {
      report(line);
    }
  };
  watch.giveUp = [&] {
    stopped = phase.stopNow && phase.stopNow();
    CallerAnswer now = answer.answer();
    bool waitOver = now == CallerAnswer::kNothingYet && Elapsed(begun, phase.answerWaitSeconds);
    if (now == CallerAnswer::kFinished || waitOver) endedOn = now;
    return stopped || endedOn != CallerAnswer::kZmodem;
  };
  // The receiver runs in its restricted mode, its default, never turned off
  // here (-U): no absolute name, no "../", no command. It looks for an
  // existing file of the name before it applies those rules, and answers a
  // found one with a skip; renaming (-E) takes the found one out of the
  // answer, so that a name outside the directory is refused alike whether
  // the host has it or not. The staging directory starts empty, so renaming
  // touches nothing else but a name the caller sent twice.
  ChildEnd end = RunChild({settings.rzProgram, "-v", "-E"}, staging->string(),
                          LineFds{STDIN_FILENO, STDOUT_FILENO}, watch);
  stopped = stopped || (phase.stopNow && phase.stopNow());
  if (!end.Succeeded() && started) {
    report("the receive " + Describe(end) + "; " + current + " is incomplete and was discarded");
    DiscardUnfinished(*staging, current);
  } else if (endedOn == CallerAnswer::kFinished) {
    report("the caller finished without uploading");
  } else if (endedOn == CallerAnswer::kNothingYet) {
    report("the caller sent nothing");
  } else if (!end.Succeeded()) {
    report("the receive " + Describe(end));
  }
  Placement placement = PlaceReceivedFiles(*staging, settings.uploadDirectory);
  std::error_code ignored;
  std::filesystem::remove_all(*staging, ignored);
  for (const std::string& name : placement.placed) report("received " + name);
  for (const std::string& why : placement.refused) report("refused " + why);
  result.placed = placement.placed;
  result.refused = placement.refused;
  bool callerThere = end.ending != ChildEnding::kLineGone && end.ending != ChildEnding::kStalled;
  result.clean = !stopped && callerThere && (end.Succeeded() || !started);
  return result;
}

}  // namespace hslink
