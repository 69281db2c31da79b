/*
 * Turns what the door hands over, DOS paths and list text, into host terms. LoadDoorMachine reads
 * the machine file named in the environment, blanks its [serial] section and parses the rest; the
 * drives it yields build a DosPaths. HostPathOf passes on the drive mapping, while InsideDrives is
 * the separate test of where links lead, so code that must stay within the drives needs both, in
 * that order.
 */
#include "hslink/dos_paths.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "pc/dos/ascii_case.h"

namespace hslink {
namespace {

pc::dos::FileSystemSetup SetupFor(const pc::MachineConfig& machine) {
  pc::dos::FileSystemSetup setup;
  for (const auto& [letter, root] : machine.drives) setup.drives.push_back({letter, root});
  setup.floppyDrives = machine.floppyDrives;
  return setup;
}

bool IsBlank(char c) {
  // '\x1a' is the DOS end-of-file mark, Ctrl-Z. Counted as a blank, it keeps ListLines from taking
  // a last line that holds nothing else for a path.
  return c == ' ' || c == '\t' || c == '\r' || c == '\x1a';
}

std::string LowerTrimmed(std::string_view line) {
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())))
    line.remove_prefix(1);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
    line.remove_suffix(1);
  return pc::AsciiLowered(line);
}

}  // namespace

std::string WithoutSerialSection(std::string_view text) {
  std::string kept;
  bool inSerial = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(start, next - start);
    std::string heading = LowerTrimmed(line);
    // Only a line that begins with "[" changes the state, so a section lasts until the next
    // heading.
    if (!heading.empty() && heading.front() == '[') inSerial = heading == "[serial]";
    kept += inSerial ? (end == std::string_view::npos ? "" : "\n") : std::string(line);
    start = next;
  }
  return kept;
}

pc::MachineConfig LoadDoorMachine() {
  const char* name = std::getenv("TANDREL_MACHINE");
  if (name == nullptr || *name == '\0') return {};
  std::ifstream in(name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file sets the fail state of `text`, not of `in`, so it passes here; a failed open
  // does not.
  if (!in && !in.eof()) {
    throw pc::MachineFileError(std::string(name) + ": cannot be read: " + std::strerror(errno));
  }
  return pc::ParseMachineFile(WithoutSerialSection(text.str()), name);
}

DosPaths::DosPaths(const pc::MachineConfig& machine) : files_(SetupFor(machine)) {
  for (const auto& [letter, root] : machine.drives) {
    std::error_code missing;
    std::filesystem::path resolved = std::filesystem::canonical(root, missing);
    // A root that cannot be resolved is left out, so it vouches for no path.
    if (!missing) roots_.push_back(resolved);
  }
}

bool DosPaths::InsideDrives(const std::string& hostPath) const {
  std::error_code missing;
  std::filesystem::path resolved = std::filesystem::canonical(hostPath, missing);
  if (missing) return false;
  for (const std::filesystem::path& root : roots_) {
    // Whole path components are compared, not characters: root /srv/c holds /srv/c/up but not
    // /srv/cd.
    auto [rootEnd, pathAt] =
        std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    if (rootEnd == root.end()) return true;
  }
  return false;
}

std::optional<std::string> DosPaths::HostPathOf(std::string_view dosPath) const {
  auto host = files_.HostPath(dosPath);
  if (!host.ok() || host.value.empty()) return std::nullopt;
  return host.value;
}

std::vector<std::string> ListLines(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    // A last line without a line end still counts.
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace hslink
