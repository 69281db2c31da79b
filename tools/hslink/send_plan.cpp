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

void AddFile(const std::string& dosPath, const DosPaths& paths, SendPlan& plan) {
  auto host = paths.HostPathOf(dosPath);
  std::error_code error;
  if (!host || !std::filesystem::is_regular_file(*host, error)) {
    plan.problems.push_back(dosPath + ": no such file");
    return;
  }
  if (std::find(plan.hostFiles.begin(), plan.hostFiles.end(), *host) == plan.hostFiles.end()) {
    plan.hostFiles.push_back(*host);
  }
}

}  // namespace

SendPlan PlanSends(const CommandLine& line, const DosPaths& paths) {
  SendPlan plan;
  for (const std::string& list : line.sendLists) {
    auto host = paths.HostPathOf(list);
    auto bytes = host ? ReadHostFile(*host) : std::nullopt;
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
