#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "mkbbs/bbs_generator.h"

namespace mkbbs {

struct Arguments {
  std::filesystem::path outputDirectory;
  BbsOptions options;
  bool help = false;
  bool force = false;  // the output directory may hold files already
  std::string error;   // empty when the arguments are good
};

// mkbbs OUTPUT-DIRECTORY [--seed N] [--areas N] [--files-per-area N]
//   [--listing-lines N] [--node N] [--layout sfdoors|doorsys] [--speed BPS]
//   [--security N] [--minutes N] [--config KEY]... [--serial BINDING]
//   [--daily-bytes N] [--daily-files N] [--console terminal|headless]
//   [--bbs-name TEXT] [--hslink PROGRAM] [--no-proper-case] [--queue-areas] [--force]
Arguments ParseArguments(const std::vector<std::string>& arguments);

extern const char* const kUsage;

// What the program prints after writing a tree: where things went and how
// to start the door on it, as `doorProgram` (a path, or a name on the PATH).
// A line a caller on this host can reach (pty, tcp-listen) gets the
// command that calls it, as `callerProgram`.
std::string Summary(const BbsTree& tree, const BbsOptions& options,
                    const std::string& doorProgram = "tandrel",
                    const std::string& callerProgram = "tandrel-caller");

// The door beside this program, as a build tree (build/tools/mkbbs/mkbbs and
// build/tandrel) or an installation (bin/tandrel-mkbbs and bin/tandrel) holds them;
// "tandrel" when neither does, to be found on the PATH.
std::string DoorProgramBeside(const std::filesystem::path& mkbbsProgram);

inline constexpr const char* kCallerProgramFile = "tandrel-caller";

// The caller tool beside this program (bin/ of an installation, or the build
// tree's tools/caller/); its name, to be found on the PATH, when neither has it.
std::string CallerProgramBeside(const std::filesystem::path& mkbbsProgram);

}  // namespace mkbbs
