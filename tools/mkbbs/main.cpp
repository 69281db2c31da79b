#include <exception>
#include <filesystem>
#include <iostream>

#include "mkbbs/arguments.h"
#include "mkbbs/transfer_program.h"

int main(int argc, char** argv) {
  mkbbs::Arguments arguments = mkbbs::ParseArguments({argv + 1, argv + argc});
  if (arguments.help) {
    std::cout << mkbbs::kUsage;
    return 0;
  }
  if (!arguments.error.empty()) {
    std::cerr << "mkbbs: " << arguments.error << "\n" << mkbbs::kUsage;
    return 2;
  }
  if (arguments.options.transferProgram.empty()) {
    arguments.options.transferProgram = mkbbs::BuiltTransferProgram();
  }
  try {
    mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(arguments.outputDirectory, arguments.options);
    // /proc/self/exe, not argv[0]: mkbbs may have been found on the PATH.
    std::error_code ignored;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ignored);
    std::cout << mkbbs::Summary(tree, arguments.options, mkbbs::DoorProgramBeside(self));
  } catch (const std::exception& failure) {
    std::cerr << "mkbbs: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
