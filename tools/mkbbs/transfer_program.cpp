/*
 * Finds the transfer program on the host and links it into the sample drive. FindTransferProgram
 * tries the candidates from PlacesFor in order and stops at the first that IsProgram accepts; its
 * path can then go to InstallTransferProgram, while a failed search's list of places feeds
 * NoTransferProgramText.
 */
#include "mkbbs/transfer_program.h"

#include <stdexcept>

#include "mkbbs/bbs_generator.h"

namespace mkbbs {
namespace {

std::vector<std::filesystem::path> PlacesFor(const std::filesystem::path& mkbbsProgram,
                                             std::string_view searchPath) {
  std::vector<std::filesystem::path> places;
  std::filesystem::path directory = mkbbsProgram.parent_path();
  // A bare program name has no parent path, so only the search path supplies places then.
  if (!directory.empty()) {
    places.push_back(directory / kTransferProgramFile);
    // A build tree holds the tools side by side: tools/mkbbs/ and tools/hslink/.
    if (directory.filename() == "mkbbs") {
      places.push_back(directory.parent_path() / "hslink" / kTransferProgramFile);
    }
  }
  size_t start = 0;
  // The <= lets a trailing colon or an empty search path yield one last empty element: "a:" gives
  // a and the current directory.
  while (start <= searchPath.size()) {
    size_t end = std::min(searchPath.find(':', start), searchPath.size());
    std::string element(searchPath.substr(start, end - start));
    // An empty PATH element is the current directory, as the shell reads it.
    places.push_back(std::filesystem::path(element.empty() ? "." : element) / kTransferProgramFile);
    start = end + 1;
  }
  return places;
}

}  // namespace

bool IsProgram(const std::filesystem::path& path) {
  std::error_code error;
  // status follows symbolic links, so a link to a runnable file counts too.
  std::filesystem::file_status status = std::filesystem::status(path, error);
  return !error && std::filesystem::is_regular_file(status) &&
         (status.permissions() & std::filesystem::perms::owner_exec) !=
             std::filesystem::perms::none;
}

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
  // create_symlink fails on a name that exists, so an earlier link goes first; the link's target
  // is untouched.
  std::filesystem::remove(link, error);
  // The target is made absolute because a relative one would be resolved from the link's own
  // directory.
  std::filesystem::create_symlink(std::filesystem::absolute(program), link, error);
  if (error) throw std::runtime_error("cannot link " + link.string() + ": " + error.message());
}

TransferProgramSearch FindTransferProgram(const std::filesystem::path& mkbbsProgram,
                                          std::string_view searchPath) {
  TransferProgramSearch search;
  for (const std::filesystem::path& place : PlacesFor(mkbbsProgram, searchPath)) {
    search.places.push_back(place.string());
    if (IsProgram(place)) {
      std::error_code ignored;
      search.found = std::filesystem::absolute(place, ignored).lexically_normal();
      break;
    }
  }
  return search;
}

std::string NoTransferProgramText(const TransferProgramSearch& search) {
  std::string places;
  for (const std::string& place : search.places) places += "\n  " + place;
  return std::string("no transfer program ") + kTransferProgramFile + " found; looked for" +
         places + "\nC:\\BIN\\HSLINK.EXE is not made, and the door ends at the transfer until " +
         "one is linked there (or give --hslink PROGRAM)\n";
}

}  // namespace mkbbs
