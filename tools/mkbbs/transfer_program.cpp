#include "mkbbs/transfer_program.h"

#include <stdexcept>

#include "mkbbs/bbs_generator.h"

namespace mkbbs {

std::string DosPathLine(const BbsTree& tree) {
  std::string bin = kProgramDirectory;
  std::string door = tree.doorDirectory;
  return "PATH = " + bin.substr(0, bin.size() - 1) + ";" + door.substr(0, door.size() - 1);
}

void InstallTransferProgram(const BbsTree& tree, const std::filesystem::path& program) {
  if (program.empty()) return;
  std::filesystem::path link = tree.HostPath(std::string(kProgramDirectory) + "HSLINK.EXE");
  std::filesystem::create_directories(link.parent_path());
  std::error_code error;
  std::filesystem::remove(link, error);
  std::filesystem::create_symlink(std::filesystem::absolute(program), link, error);
  if (error) throw std::runtime_error("cannot link " + link.string() + ": " + error.message());
}

std::filesystem::path BuiltTransferProgram() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  std::filesystem::path hslink = self.parent_path().parent_path() / "hslink" / "hslink";
  return std::filesystem::exists(hslink, error) ? hslink : std::filesystem::path();
}

}  // namespace mkbbs
