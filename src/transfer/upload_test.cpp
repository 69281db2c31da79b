/*
 * Runs a configured program on one uploaded file and turns the way it ends into pass or fail with
 * a text for the log. The test text is split into words and the file's path put in; the first word
 * becomes the host program, the rest its arguments. The waiting loop then checks the clock, paces
 * the program and idles the machine until the program ends or its time is up.
 */
#include "transfer/upload_test.h"

#include <cmath>

#include "pc/host_program.h"

namespace transfer {
namespace {

constexpr std::string_view kFileMark = "%f";

std::vector<std::string> SplitAtBlanks(std::string_view text) {
  std::vector<std::string> words;
  size_t position = 0;
  while (true) {
    size_t start = text.find_first_not_of(" \t", position);
    if (start == std::string_view::npos) return words;
    size_t stop = text.find_first_of(" \t", start);
    if (stop == std::string_view::npos) stop = text.size();
    words.emplace_back(text.substr(start, stop - start));
    position = stop;
  }
}

// A word with every %f replaced; false when it held none.
bool ReplaceFileMarks(std::string& word, std::string_view hostFile) {
  bool replaced = false;
  // The search resumes behind the inserted path, so a %f inside the path itself is left alone and
  // the loop ends.
  for (size_t at = word.find(kFileMark); at != std::string::npos;
       at = word.find(kFileMark, at + hostFile.size())) {
    word.replace(at, kFileMark.size(), hostFile);
    replaced = true;
  }
  return replaced;
}

// A host path as it is; anything else is a DOS path on the machine's drives.
std::string HostProgramPath(pc::Machine& machine, const std::string& word) {
  if (word.starts_with('/')) return word;
  pc::dos::DosResult<std::string> mapped = machine.files().HostPath(word);
  return mapped.ok() ? mapped.value : std::string();
}

uint32_t TicksIn(int seconds) {
  return static_cast<uint32_t>(std::ceil(seconds * pc::kTicksPerSecond));
}

UploadTestResult ResultOfEnd(const pc::HostProgram& run) {
  // A code below zero means the program gave none, so the signal is looked at next.
  if (int code = run.exitCode(); code >= 0) return {code == 0, "exit code " + std::to_string(code)};
  if (int signal = run.endingSignal(); signal != 0)
    return {false, "signal " + std::to_string(signal)};
  return {false, "no exit code"};
}

}  // namespace

std::vector<std::string> UploadTestWords(std::string_view testText, std::string_view hostFile) {
  std::vector<std::string> words = SplitAtBlanks(testText);
  bool marked = false;
  // The program itself is never the file.
  for (size_t i = 1; i < words.size(); ++i) marked = ReplaceFileMarks(words[i], hostFile) || marked;
  if (!marked && !words.empty()) words.emplace_back(hostFile);
  return words;
}

UploadTestResult RunUploadTest(pc::Machine& machine, const std::function<void()>& waitHook,
                               std::string_view testText, const std::string& hostFile,
                               int seconds) {
  std::vector<std::string> words = UploadTestWords(testText, hostFile);
  std::string program = words.empty() ? std::string() : HostProgramPath(machine, words.front());
  if (program.empty()) return {false, "no program to run"};
  pc::HostProgram run(program, std::vector<std::string>(words.begin() + 1, words.end()));
  if (run.startError() != 0)
    return {false, "not run (error " + std::to_string(run.startError()) + ")"};
  machine.AddIdleParticipant(run.idleParticipant());
  // Declared after run and so destroyed before it: each return below takes the participant off the
  // machine while run still exists.
  struct Leave {
    pc::Machine& machine;
    pc::HostProgram& run;
    ~Leave() { machine.RemoveIdleParticipant(run.idleParticipant()); }
  } leave{machine, run};
  uint32_t start = machine.clock().Ticks();
  while (!run.Ended()) {
    // Checked before idling, so with seconds at 0 a program still running is killed on the first
    // pass.
    if (pc::TicksSince(start, machine.clock().Ticks()) >= TicksIn(seconds)) {
      run.Kill();
      return {false, "killed after " + std::to_string(seconds) + " seconds"};
    }
    run.PaceTo(machine.clock());
    machine.Idle();
    if (waitHook) waitHook();
  }
  return ResultOfEnd(run);
}

}  // namespace transfer
