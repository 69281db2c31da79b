/*
 * Builds the host-side explanation added to an abort message. AbortPlaceText chooses by reason how
 * the DOS path is put together from the DoorState, HostPathTried turns it into a host path, and
 * WhyUnreadable or WhyUnwritable adds the cause. The failed call's own error is not at hand here,
 * so the cause is found by trying the path again and describes the disk at the moment of the
 * abort. The DoorState is read and not changed, and a reason without a case yields an empty text.
 */
#include "run/abort_reason_places.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "bbs/drop_file.h"
#include "format/text.h"
#include "run/command_line.h"
#include "run/door_config.h"
#include "run/door_state.h"
#include "run/find_on_path.h"
#include "run/work_directory.h"

namespace run {
namespace {

constexpr std::string_view kTransferProgram = "HSLINK.EXE";

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string WithHostSeparators(std::string_view dosText) {
  std::string text(dosText);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

// The directory part of a DOS path, with its separator; empty for a bare name.
std::string DirectoryOf(std::string_view path) {
  size_t separator = path.find_last_of("\\/:");
  return separator == std::string_view::npos ? std::string()
                                             : std::string(path.substr(0, separator + 1));
}

std::string DirectoryWithSlash(const std::string& hostDirectory) {
  return !hostDirectory.empty() && hostDirectory.back() == '/' ? hostDirectory
                                                               : hostDirectory + "/";
}

// As HostPathTried; nothing when no drive maps the path.
std::optional<std::string> MappedPath(const pc::dos::FileSystem& files, std::string_view dosPath) {
  // When the whole path does not map, the last name is taken off, the parent is mapped by the same
  // method and the name is put back. If C:\BBS is /srv/bbs and has no NEW, "C:\BBS\NEW\X.DAT"
  // fails, "C:\BBS\NEW\" fails, "C:\BBS\" maps, and the result is "/srv/bbs/NEW/X.DAT".
  pc::dos::DosResult<std::string> whole = files.HostPath(dosPath);
  if (whole.ok()) return whole.value;
  // Without the trim, the parent of "C:\BBS\NEW\" would be the same text again and the recursion
  // would not end. The rest is cut from dosPath, so a trailing separator survives.
  std::string_view trimmed = dosPath;
  while (!trimmed.empty() && IsSeparator(trimmed.back())) trimmed.remove_suffix(1);
  size_t separator = trimmed.find_last_of("\\/");
  if (separator == std::string_view::npos) {
    // A name in the current directory; on another drive's, too rare to place.
    pc::dos::DosResult<std::string> here = files.HostPath(".");
    if (!here.ok() || dosPath.find(':') != std::string_view::npos) return std::nullopt;
    return DirectoryWithSlash(here.value) + WithHostSeparators(dosPath);
  }
  std::string_view parent = trimmed.substr(0, separator + 1);
  std::string rest = WithHostSeparators(dosPath.substr(separator + 1));
  // The root is the last parent to try: index 0 is "\X", index 2 is "C:\X". Going on from "\"
  // would leave an empty name and place the file in the current directory.
  bool atRoot = separator == 0 || (separator == 2 && trimmed[1] == ':');
  if (atRoot) {
    pc::dos::DosResult<std::string> root = files.HostPath(parent);
    if (!root.ok()) return std::nullopt;
    return DirectoryWithSlash(root.value) + rest;
  }
  std::optional<std::string> above = MappedPath(files, parent);
  if (!above) return std::nullopt;
  return DirectoryWithSlash(*above) + rest;
}

// Why a file the door reads could not be read, as far as DOS tells it.
std::string WhyUnreadable(pc::dos::FileSystem& files, const std::string& path) {
  // The tests run from the outside in, directory, entry, kind, open, so the first that fails is
  // the nearest cause.
  std::string directory = DirectoryOf(path);
  if (!files.HostPath(directory.empty() ? "." : directory).ok()) return "no such directory";
  pc::dos::DosResult<uint8_t> attributes = files.GetAttributes(path);
  if (!attributes.ok()) return "not found";
  if (attributes.value & pc::dos::kDirectory) return "a directory, not a file";
  pc::dos::DosResult<pc::dos::Handle> opened = files.Open(path, 0x40);  // read only, deny none
  if (!opened.ok())
    return opened.error == pc::dos::kAccessDenied ? "access denied" : "cannot be opened";
  files.Close(opened.value);
  return "cannot be read";
}

// A missing directory is the one cause told apart here: a trial write could create or change the
// file.
std::string WhyUnwritable(pc::dos::FileSystem& files, const std::string& path) {
  std::string directory = DirectoryOf(path);
  if (!files.HostPath(directory.empty() ? "." : directory).ok()) return "no such directory";
  return "cannot be written";
}

std::string Placed(const std::string& text) {
  return "  (" + text + ")";
}

std::string FileReadPlace(pc::Machine& machine, const std::string& path) {
  pc::dos::FileSystem& files = machine.files();
  return Placed(HostPathTried(files, path) + ": " + WhyUnreadable(files, path));
}

std::string FileWritePlace(pc::Machine& machine, const std::string& path) {
  pc::dos::FileSystem& files = machine.files();
  return Placed(HostPathTried(files, path) + ": " + WhyUnwritable(files, path));
}

std::string DropFilePlace(const DoorState& s, pc::Machine& machine) {
  // A known path means a drop file was found and then not read; an empty one means the search
  // found none, and the directory is reported instead.
  if (!s.dropFile.dropFilePath.empty()) return FileReadPlace(machine, s.dropFile.dropFilePath);
  std::string directory = DropFileDirectory(s.CommandLine);
  if (!directory.empty() && !IsSeparator(directory.back())) directory += '\\';
  pc::dos::FileSystem& files = machine.files();
  std::string dosDirectory = directory.empty() ? "." : directory;
  std::string host = DirectoryWithSlash(HostPathTried(files, dosDirectory));
  if (!files.HostPath(dosDirectory).ok()) return Placed(host + ": no such directory");
  // A SysOp who sees a DOOR32.SYS there would doubt a bare "no drop file", so this case lists the
  // names that count.
  if (bbs::Door32FilePresent(files, directory)) {
    return Placed("no drop file in " + host + ": looked for " + bbs::DropFileNamesLookedFor() +
                  "; DOOR32.SYS names only the caller's line");
  }
  return Placed("no drop file in " + host);
}

// A file looked for along the door's search: each place, or the one found
// that then could not be read.
std::string SearchPlaces(pc::Machine& machine, std::string_view name,
                         const std::string& doorDirectory) {
  if (std::optional<std::string> found = FindOnPath(machine, name, doorDirectory)) {
    return FileReadPlace(machine, *found);
  }
  std::vector<std::string> places = PlacesLookedAt(machine, name, doorDirectory);
  if (places.empty()) return Placed("no file named");
  // The door's directory is often on the PATH too: each place once.
  std::vector<std::string> hostPlaces;
  for (const std::string& place : places) {
    std::string host = HostPathTried(machine.files(), place);
    // Compared after mapping, so two DOS spellings of one host place count once; the linear search
    // keeps the order in which the places are tried.
    if (std::find(hostPlaces.begin(), hostPlaces.end(), host) == hostPlaces.end()) {
      hostPlaces.push_back(host);
    }
  }
  std::string text = "looked for ";
  for (size_t i = 0; i < hostPlaces.size(); ++i) text += (i == 0 ? "" : ", ") + hostPlaces[i];
  return Placed(text);
}

std::string BbsFile(const DoorState& s, std::string_view name) {
  // A directory "C:\SF" gets a backslash before the name, "C:" and "C:\" do not, and an empty one
  // leaves the bare name, looked up in the current directory.
  const std::string& directory = s.CallerRecord.bbsDirectory;
  bool slash = !directory.empty() && (IsSeparator(directory.back()) || directory.back() == ':');
  return directory + (directory.empty() || slash ? "" : "\\") + std::string(name);
}

// Both the duplicate check's directory list and the transfer's send list are
// "the download listing"; the list is written once, at start-up, and it is
// in the table from then on.
std::string DownloadListingPath(const DoorState& s) {
  // Until duplicateCheckOption is filled, the list being written is the duplicate check's; with
  // the check off or no file areas loaded it is the send list.
  bool listPending =
      s.DoorConfig.DupeCheck && s.fileAreas && s.fileAreas->duplicateCheckOption.empty();
  return listPending ? s.DoorDirectory + "FILEDIRS.LIS"
                     : SendListFor(s.DoorDirectory, s.CallerRecord.nodeNumber);
}

}  // namespace

std::string HostPathTried(const pc::dos::FileSystem& files, std::string_view dosPath) {
  return MappedPath(files, dosPath).value_or(std::string(dosPath));
}

std::string AbortPlaceText(term::AbortReason reason, const DoorState& s, pc::Machine& machine) {
  switch (reason) {
    case term::kDropFileUnreadable:
      return DropFilePlace(s, machine);
    case term::kConfigUnreadable:
      return SearchPlaces(machine, ConfigFileNameFrom(s.CommandLine.SwitchValue("/C")),
                          s.DoorDirectory);
    case term::kTransferProgramMissing:
      return SearchPlaces(machine, kTransferProgram, s.DoorDirectory);
    case term::kFileAreasUnreadable:
      return FileReadPlace(machine, BbsFile(s, "SFFAREA.DAT"));
    case term::kEventsUnreadable:
      return FileReadPlace(machine, BbsFile(s, "SFEVENTS.DAT"));
    case term::kDownloadListingFailed:
      return FileWritePlace(machine, DownloadListingPath(s));
    case term::kDirectoryListingFailed:
      return FileWritePlace(machine, s.DoorDirectory + "FILEDIRS.LIS");
    default:
      return {};
  }
}

std::string AbortHintText(term::AbortReason reason, const DoorState& s) {
  if (reason != term::kDropFileUnreadable) return {};
  // The text also holds the /CmdLine file's lines, so anything given there withholds the hint too.
  if (!format::TrimBlanks(s.CommandLine.text()).empty()) return {};
  return "The BBS names the drop file's directory with /DAT=; `tandrel --help` shows the switches";
}

}  // namespace run
