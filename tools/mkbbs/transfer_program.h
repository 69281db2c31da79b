#pragma once

#include <filesystem>
#include <string>

namespace mkbbs {

struct BbsTree;

// The DOS directory of the sample drive that holds HSLINK.EXE; the machine
// file's PATH names it first.
inline constexpr const char* kProgramDirectory = "C:\\BIN\\";

// The [environment] PATH line of the machine file: the program directory,
// then the door's own.
std::string DosPathLine(const BbsTree& tree);

// Puts the transfer program on the sample drive as C:\BIN\HSLINK.EXE, a
// symbolic link to `program` (so a rebuilt hslink is the one the door runs).
// Nothing when `program` is empty.
void InstallTransferProgram(const BbsTree& tree, const std::filesystem::path& program);

// The hslink built beside this mkbbs (the build tree's tools/hslink/hslink),
// or empty when there is none.
std::filesystem::path BuiltTransferProgram();

}  // namespace mkbbs
