// `COMn = door32`: the BBS names the caller's line in DOOR32.SYS, which it
// writes beside the drop file the program reads. Only the line is taken
// from it here; the file is never written.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/ascii_case.h"
#include "pc/host/line_door32.h"
#include "pc/machine.h"

namespace pc {
namespace {

// Far more than eleven short lines: the rest of a huge file is never read.
constexpr size_t kLargestDoor32Text = 64 * 1024;

// Every DOOR32.SYS of the directory, whatever the case of its name; sorted,
// so that two of them (DOOR32.SYS and door32.sys) always give the same one.
std::vector<std::filesystem::path> Door32FilesIn(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> found;
  std::error_code failure;
  std::filesystem::directory_iterator entry(directory, failure), end;
  for (; !failure && entry != end; entry.increment(failure)) {
    std::error_code kindFailure;
    if (AsciiEqualIgnoringCase(entry->path().filename().string(), host::kDoor32FileName) &&
        entry->is_regular_file(kindFailure)) {
      found.push_back(entry->path());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<std::string> ReadBounded(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text(kLargestDoor32Text, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (file.bad()) return std::nullopt;
  text.resize(static_cast<size_t>(file.gcount()));
  return text;
}

std::string WithSlash(std::string directory) {
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory;
}

}  // namespace

std::optional<uint32_t> Machine::DescribedConnectSpeed(int com) const {
  auto described = describedSpeeds_.find(com);
  if (described == describedSpeeds_.end()) return std::nullopt;
  return described->second;
}

// The host path of the DOOR32.SYS that describes `setup`'s line; a machine
// file error, naming the line that asked for it, when there is none.
std::string Machine::Door32FileOf(const SerialPortSetup& setup,
                                  const std::string& dosDirectory) const {
  auto given = config_.bindingSources.find(setup.number);
  SettingSource source = given != config_.bindingSources.end()
                             ? given->second
                             : SettingSource{0, "COM" + std::to_string(setup.number)};
  std::string machineFile = config_.fileName.empty() ? "machine file" : config_.fileName;
  std::string dos = dosDirectory.empty() ? "." : dosDirectory;
  dos::DosResult<std::string> directory = files_->HostPath(dos);
  if (!directory.ok()) {
    throw MachineFileError(SettingMessage(
        machineFile, source, "door32: the drop-file directory " + dos + " is on no drive"));
  }
  std::vector<std::filesystem::path> found = Door32FilesIn(directory.value);
  if (found.empty()) {
    throw MachineFileError(SettingMessage(
        machineFile, source, "door32: no door32.sys in " + WithSlash(directory.value)));
  }
  return found.front().string();
}

void Machine::DescribeDoor32Lines(const std::function<std::string(Machine&)>& dropFileDirectory) {
  for (SerialPortSetup& setup : config_.serial) {
    if (setup.binding != "door32") continue;
    std::string path = Door32FileOf(setup, dropFileDirectory ? dropFileDirectory(*this) : "");
    std::optional<std::string> text = ReadBounded(path);
    if (!text) throw MachineFileError(path + ": cannot be read");
    host::Door32Problem problem;
    std::optional<host::Door32Line> line = host::ParseDoor32Text(*text, problem);
    if (!line) throw MachineFileError(SettingMessage(path, {problem.line, ""}, problem.text));
    std::string handleProblem = host::Door32HandleProblem(*line);
    if (!handleProblem.empty()) {
      throw MachineFileError(SettingMessage(path, {2, ""}, handleProblem));
    }
    setup.binding = host::Door32Binding(*line);
    // A local run has no speed; a line with a caller and no speed keeps the
    // one the drop file gives.
    if (line->commType == host::Door32Line::CommType::kLocal) {
      describedSpeeds_[setup.number] = 0;
    } else if (line->baudRate > 0) {
      describedSpeeds_[setup.number] = line->baudRate;
    }
  }
}

}  // namespace pc
