#pragma once

#include <filesystem>
#include <string>

namespace mkbbs {

// Why mkbbs will not write into `directory`: it holds files already (an
// earlier tree, or a BBS a SysOp runs) and `force` is not given. Empty when
// the directory is missing, empty, or may be written over.
std::string RefusalToWriteInto(const std::filesystem::path& directory, bool force);

}  // namespace mkbbs
