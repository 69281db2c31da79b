#include "run/door_config.h"

#include "format/text.h"
#include "pc/dos/text_file.h"
#include "run/find_on_path.h"

namespace run {
namespace {

constexpr size_t kLineLength = 79;
constexpr size_t kConfigFileNameLength = 79;
constexpr size_t kBbsNameLength = 50;
constexpr size_t kLogFileNameLength = 79;
constexpr size_t kUploadDirectoryLength = 67;
constexpr size_t kUploadTestLength = 255;
constexpr int kMostTestSeconds = 86400;

std::string WithoutComment(std::string_view text) {
  return std::string(text.substr(0, text.find(';')));
}

// The text from a 1-based character position on.
std::string From(const std::string& text, size_t position) {
  return position - 1 < text.size() ? text.substr(position - 1) : std::string();
}

constexpr std::string_view kKeys[] = {"BBS=",     "LOG=",     "DEST=",  "NOBEEP",
                                      "NOLOGOFF", "NODUPCHK", "FREEDL", "NOSWAP"};

bool Holds(const std::string& text, std::string_view key) {
  return text.find(key) != std::string::npos;
}

// The keys the file bases of later years brought. They are read only at the
// start of a line: found anywhere, as the old keys are, a board named "Dizzy"
// would turn on archive descriptions.
std::string WordAtStart(const std::string& upper) {
  std::string text = format::TrimBlanks(upper);
  return text.substr(0, text.find_first_of(" \t"));
}

// The value after a key at the start of the line as written, without the
// comment and the blanks around it.
std::string ValueAfter(std::string_view line, std::string_view key) {
  std::string text = format::TrimBlanks(WithoutComment(line));
  return format::TrimBlanks(std::string_view(text).substr(key.size()));
}

bool StartsWithKey(std::string_view line, std::string_view key) {
  std::string start = format::UpperText(format::TrimBlanks(line).substr(0, key.size()));
  return start == key;
}

// Whole seconds from 1 to a day; anything else keeps what was there.
void ApplyTestSeconds(DoorConfig& config, std::string_view value) {
  if (value.empty() || value.size() > 5) return;
  int seconds = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return;
    seconds = seconds * 10 + (c - '0');
  }
  if (seconds >= 1 && seconds <= kMostTestSeconds) config.UploadTestSeconds = seconds;
}

}  // namespace

std::string ConfigFileNameFrom(std::string_view switchValue) {
  std::string name = format::CutText(switchValue, kConfigFileNameLength);
  return name.empty() ? "TANDREL.CFG" : name;
}

bool ApplyConfigLine(DoorConfig& config, std::string_view rawLine) {
  // The program's path and arguments keep their case and may run past the
  // 79 characters the other keys are read from.
  if (StartsWithKey(rawLine, "TEST=")) {
    config.UploadTest = format::CutText(ValueAfter(rawLine, "TEST="), kUploadTestLength);
    return true;
  }
  std::string_view line = rawLine.substr(0, std::min(rawLine.size(), kLineLength));
  std::string upper = WithoutComment(format::UpperText(std::string(line)));
  bool held = false;
  for (std::string_view key : kKeys) held = held || Holds(upper, key);
  if (Holds(upper, "BBS=")) {
    // The name keeps the case the SysOp wrote it in.
    config.BbsName =
        format::TrimBlanks(format::CutText(From(WithoutComment(line), 5), kBbsNameLength));
  }
  if (Holds(upper, "LOG=")) {
    config.LogFileName = format::CutText(From(upper, 5), kLogFileNameLength);
  }
  if (Holds(upper, "DEST=")) {
    std::string directory = From(upper, 6);
    if (!directory.empty() && directory.back() != '\\' && directory.back() != ':' &&
        directory.back() != '/') {
      directory += '\\';
    }
    config.UploadDirectory = format::CutText(directory, kUploadDirectoryLength);
  }
  if (Holds(upper, "NOBEEP")) config.NoBeep = true;
  if (Holds(upper, "NOLOGOFF")) config.AllowLogoff = false;
  if (Holds(upper, "NODUPCHK")) config.DupeCheck = false;
  if (Holds(upper, "FREEDL")) config.FreeDownloads = true;
  if (Holds(upper, "NOSWAP")) config.SwapOut = false;
  if (WordAtStart(upper) == "DIZ") {
    config.ArchiveDescriptions = true;
    held = true;
  }
  if (StartsWithKey(upper, "TESTTIME=")) {
    ApplyTestSeconds(config, ValueAfter(upper, "TESTTIME="));
    held = true;
  }
  return held;
}

std::string IgnoredWordOf(std::string_view rawLine) {
  std::string_view line = rawLine.substr(0, std::min(rawLine.size(), kLineLength));
  std::string text = format::TrimBlanks(WithoutComment(line));
  return text.substr(0, text.find_first_of(" \t="));
}

bool ReadDoorConfig(pc::Machine& machine, std::string_view configFileName,
                    std::string_view doorDirectory, DoorConfig& config) {
  std::optional<std::string> path = FindOnPath(machine, configFileName, doorDirectory);
  if (!path) return false;
  pc::dos::TextFile file(machine.files());
  if (file.OpenRead(*path) != pc::dos::kOk) return false;
  std::string line;
  for (int number = 1;; ++number) {
    pc::dos::DosResult<bool> read = file.ReadLine(line, kUploadTestLength);
    if (!read.ok()) {
      file.Close();
      return false;
    }
    if (!read.value) break;
    bool known = ApplyConfigLine(config, line);
    std::string ignored = known ? std::string() : IgnoredWordOf(line);
    // Still ignored, as the door always did; but a misspelt NOSWAP would
    // otherwise go unnoticed for good.
    if (!ignored.empty()) {
      machine.AddEndNotice(*path + ":" + std::to_string(number) + ": " + ignored +
                           ": unknown keyword, line ignored");
    }
  }
  file.Close();
  return true;
}

}  // namespace run
