#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mkbbs {

struct BbsTree;

// The DOS directory of the sample drive that holds HSLINK.EXE; the machine
// file's PATH names it first.
inline constexpr const char* kProgramDirectory = "C:\\BIN\\";

// The transfer program's file name, in a build tree and an installation alike.
inline constexpr const char* kTransferProgramFile = "tandrel-hslink";

// The [environment] PATH line of the machine file: the program directory,
// then the door's own.
std::string DosPathLine(const BbsTree& tree);

// Puts the transfer program on the sample drive as C:\BIN\HSLINK.EXE, a
// symbolic link to `program` (so a rebuilt hslink is the one the door runs).
// Nothing when `program` is empty.
void InstallTransferProgram(const BbsTree& tree, const std::filesystem::path& program);

// A regular file its owner may run.
bool IsProgram(const std::filesystem::path& path);

struct TransferProgramSearch {
  std::filesystem::path found;      // absolute; empty when no place held one
  std::vector<std::string> places;  // where it was looked for, in order
};

// The transfer program for the tree mkbbs writes: beside mkbbs itself (an
// installation's bin/), in the build tree's tools/hslink/ when mkbbs runs
// from tools/mkbbs/, then in each directory of `searchPath` (the host PATH).
TransferProgramSearch FindTransferProgram(const std::filesystem::path& mkbbsProgram,
                                          std::string_view searchPath);

// What mkbbs says on standard error when the search found nothing.
std::string NoTransferProgramText(const TransferProgramSearch& search);

}  // namespace mkbbs
