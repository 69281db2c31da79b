#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>

#include "mkbbs/arguments.h"
#include "mkbbs/output_directory.h"
#include "mkbbs/transfer_program.h"

namespace {

constexpr const char* kProgram = "tandrel-mkbbs: ";

// /proc/self/exe, not argv[0]: mkbbs may have been found on the PATH.
std::filesystem::path ThisProgram() {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/exe", ignored);
}

// The transfer program the tree's C:\BIN\HSLINK.EXE leads to; the SysOp
// hears of it when there is none, since the door then cannot transfer.
// False when the one given cannot be run: the tree would lead the door to
// nothing.
bool ChooseTransferProgram(mkbbs::BbsOptions& options) {
  if (!options.transferProgram.empty()) {
    if (mkbbs::IsProgram(options.transferProgram)) return true;
    std::cerr << kProgram << "--hslink " << options.transferProgram.string() << ": not a program\n";
    return false;
  }
  const char* path = std::getenv("PATH");
  mkbbs::TransferProgramSearch search =
      mkbbs::FindTransferProgram(ThisProgram(), path == nullptr ? "" : path);
  options.transferProgram = search.found;
  if (search.found.empty()) std::cerr << kProgram << mkbbs::NoTransferProgramText(search);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  mkbbs::Arguments arguments = mkbbs::ParseArguments({argv + 1, argv + argc});
  if (arguments.help) {
    std::cout << mkbbs::kUsage;
    return 0;
  }
  if (!arguments.error.empty()) {
    std::cerr << kProgram << arguments.error << "\n" << mkbbs::kUsage;
    return 2;
  }
  std::string refusal = mkbbs::RefusalToWriteInto(arguments.outputDirectory, arguments.force);
  if (!refusal.empty()) {
    std::cerr << kProgram << refusal << "\n";
    return 1;
  }
  if (!ChooseTransferProgram(arguments.options)) return 2;
  try {
    mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(arguments.outputDirectory, arguments.options);
    std::filesystem::path self = ThisProgram();
    std::cout << mkbbs::Summary(tree, arguments.options, mkbbs::DoorProgramBeside(self),
                                mkbbs::CallerProgramBeside(self));
  } catch (const std::exception& failure) {
    std::cerr << kProgram << failure.what() << "\n";
    return 1;
  }
  return 0;
}
