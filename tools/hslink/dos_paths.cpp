#include "hslink/dos_paths.h"

namespace hslink {
namespace {

pc::dos::FileSystemSetup SetupFor(const pc::MachineConfig& machine) {
  pc::dos::FileSystemSetup setup;
  for (const auto& [letter, root] : machine.drives) setup.drives.push_back({letter, root});
  setup.floppyDrives = machine.floppyDrives;
  return setup;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\x1a';
}

}  // namespace

DosPaths::DosPaths(const pc::MachineConfig& machine) : files_(SetupFor(machine)) {}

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
