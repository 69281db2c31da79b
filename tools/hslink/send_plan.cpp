#include "hslink/send_plan.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hslink {
namespace {

std::optional<std::string> ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return bytes.str();
}

// The host file a DOS path names when this program may read it for the
// caller: a regular file inside the drives. Anything else the list names (a
// host path outside them, a link leading out, a directory, a device) is not
// the door's to give, whoever wrote the list.
struct Sendable {
  std::string hostPath;
  std::string problem;
};

Sendable CheckSendable(const std::string& dosPath, const DosPaths& paths) {
  auto host = paths.HostPathOf(dosPath);
  std::error_code error;
  if (!host || !std::filesystem::exists(*host, error)) return {"", "no such file"};
  if (!paths.InsideDrives(*host)) return {"", "outside the machine's drives, refused"};
  if (!std::filesystem::is_regular_file(*host, error)) return {"", "not a file, refused"};
  return {*host, ""};
}

void AddFile(const std::string& dosPath, const DosPaths& paths, SendPlan& plan) {
  Sendable file = CheckSendable(dosPath, paths);
  if (!file.problem.empty()) {
    plan.problems.push_back(dosPath + ": " + file.problem);
    return;
  }
  const std::vector<std::string>& planned = plan.hostFiles;
  if (std::find(planned.begin(), planned.end(), file.hostPath) == planned.end()) {
    plan.hostFiles.push_back(file.hostPath);
  }
}

}  // namespace

SendPlan PlanSends(const CommandLine& line, const DosPaths& paths) {
  SendPlan plan;
  for (const std::string& list : line.sendLists) {
    Sendable listFile = CheckSendable(list, paths);
    auto bytes = listFile.problem.empty() ? ReadHostFile(listFile.hostPath) : std::nullopt;
    if (!bytes) {
      plan.problems.push_back(list + ": the send list cannot be read");
      continue;
    }
    for (const std::string& dosPath : ListLines(*bytes)) AddFile(dosPath, paths, plan);
  }
  for (const std::string& dosPath : line.sendFiles) AddFile(dosPath, paths, plan);
  return plan;
}

}  // namespace hslink
