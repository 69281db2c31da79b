/*
 * Finds the BBS's drop file and turns its lines into a caller record. LoadDropFile takes the first
 * name of a fixed table that is present, reads at most as many lines as that layout has, and
 * passes them to the parser the table entry selects. A failed open, read or close does not skip
 * the parser: whatever lines were read still fill the record, and the result code reports the
 * failure. The lines and a copy of the filled record then go into the source, as the baseline for
 * writing back.
 */
#include "bbs/drop_file.h"

#include <array>

#include "bbs/drop_file_fields.h"
#include "format/path_text.h"
#include "pc/dos/text_file.h"

namespace bbs {
namespace {

constexpr size_t kDropFilePathLength = 79;
constexpr size_t kLineLength = 255;

struct DropFileName {
  std::string_view name;
  bool spitfire;
};
constexpr std::array<DropFileName, 5> kDropFileNames{{
    {"SFDOORS.DAT", true},
    {"SFMAIN.DAT", true},
    {"SFFILE.DAT", true},
    {"SFMESS.DAT", true},
    {"DOOR.SYS", false},
}};

// With these bits in the search, a drop file marked hidden, system or read-only is still found.
constexpr uint8_t kAnyAttribute = pc::dos::kReadOnly | pc::dos::kHidden | pc::dos::kSystem |
                                  pc::dos::kDirectory | pc::dos::kArchive;

// An empty directory stays empty, because a lone backslash would turn the current directory into
// the root.
std::string DirectoryWithSlash(std::string_view directory) {
  std::string path(directory);
  // Also a one-letter directory name gets its backslash: without it the file
  // name would be glued onto the directory's.
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path;
}

// The first of the drop-file names present in `base`, in the order of the table.
const DropFileName* FindDropFile(pc::dos::FileSystem& files, const std::string& base) {
  for (const DropFileName& candidate : kDropFileNames) {
    pc::dos::FindData found;
    if (files.FindFirst(base + std::string(candidate.name), kAnyAttribute, found) == pc::dos::kOk) {
      // The pointer refers to an entry of the constant table, so it stays valid after the return.
      return &candidate;
    }
  }
  return nullptr;
}

// Reads up to `maxLines` lines into `lines`, keeping those read before a
// failure; returns the DropFileResult of the open, reads and close.
uint8_t ReadDropLines(pc::dos::FileSystem& files, const std::string& path, int maxLines,
                      std::vector<std::string>& lines) {
  pc::dos::TextFile file(files);
  if (file.OpenRead(path) != pc::dos::kOk) return kDropFileOpenFailed;
  for (int n = 0; n < maxLines; ++n) {
    std::string line;
    auto read = file.ReadLine(line, kLineLength);
    if (!read.ok()) {
      file.Close();
      return kDropFileReadFailed;
    }
    // A false value ends the loop without an error, so a file with fewer lines than the layout
    // still counts as loaded.
    if (!read.value) break;
    lines.push_back(std::move(line));
  }
  if (file.Close() != pc::dos::kOk) return kDropFileCloseFailed;
  return kDropFileLoaded;
}

// Line numbers start at 1, as in the layouts, and a number past the end gives empty text. Zero
// must not be passed: it would satisfy the comparison and then wrap the index.
std::string_view LineOf(const std::vector<std::string>& lines, size_t number) {
  return number <= lines.size() ? std::string_view(lines[number - 1]) : std::string_view();
}

// "COM2:" names the port by its fourth character.
std::string_view PortDigit(std::string_view portLine) {
  // substr throws when its start lies past the end, so the start is held to the line's length. A
  // line such as "CO" thus gives empty text, which DropFileNumber turns into port 0.
  return portLine.substr(std::min<size_t>(3, portLine.size()), 1);
}

}  // namespace

void ParseSpitfireLines(const std::vector<std::string>& lines, CallerRecord& r) {
  // The check separates a missing line from a blank one: a missing line leaves its field alone,
  // while a blank line overwrites it with 0, false or empty text.
  auto has = [&](size_t n) { return n <= lines.size(); };
  auto number = [&](size_t n) { return DropFileNumber(LineOf(lines, n)); };
  auto text = [&](size_t n, size_t max) { return DropFileString(LineOf(lines, n), max); };
  auto flag = [&](size_t n) { return DropFileBoolean(LineOf(lines, n), "TRUE"); };
  // Lines missing from a short file leave their fields at the start values.
  if (has(1)) r.userRecordNumber = Low16(number(1));
  if (has(2)) r.fullName = text(2, 30);
  if (has(3)) r.password = text(3, 30);
  if (has(4)) r.firstName = text(4, 30);
  if (has(5)) r.connectSpeed = number(5);
  if (has(6)) r.comPort = Low8(number(6));
  if (has(7)) r.minutesLeft = number(7);
  if (has(8)) r.sfLine8 = number(8);
  if (has(9)) r.bbsDirectory = text(9, 255);
  if (has(10)) r.ansiGraphics = flag(10);
  if (has(11)) r.securityLevel = Low16(number(11));
  if (has(12)) r.totalUploads = Low16(number(12));
  if (has(13)) r.totalDownloads = Low16(number(13));
  if (has(14)) r.sfLine14 = Low16(number(14));
  if (has(15)) r.sfLine15 = number(15);
  if (has(16)) r.timeCreditSeconds = number(16);
  if (has(17)) r.sfLine17 = flag(17);
  if (has(18)) r.sfLine18 = flag(18);
  if (has(19)) r.openAtConnectSpeed = flag(19);
  if (has(20)) r.maxPortSpeed = number(20);
  if (has(21)) r.errorCorrecting = flag(21);
  if (has(22)) r.sfLine22 = Low8(number(22));
  if (has(23)) r.sfLine23 = Low8(number(23));
  if (has(24)) r.nodeNumber = Low8(number(24));
  if (has(25)) r.maxDownloadsPerDay = Low16(number(25));
  if (has(26)) r.downloadsToday = Low16(number(26));
  if (has(27)) r.maxDownloadBytesPerDay = number(27);
  if (has(28)) r.downloadBytesToday = number(28);
  if (has(29)) r.totalUploadKilobytes = number(29);
  if (has(30)) r.totalDownloadKilobytes = number(30);
  if (has(31)) r.phoneNumber = text(31, 12);
  if (has(32)) r.location = text(32, 30);
  if (has(33)) r.sfLine33 = Low16(number(33));
}

void ParseDoorSysLines(const std::vector<std::string>& lines, CallerRecord& r) {
  auto has = [&](size_t n) { return n <= lines.size(); };
  auto number = [&](size_t n) { return DropFileNumber(LineOf(lines, n)); };
  auto text = [&](size_t n, size_t max) { return DropFileString(LineOf(lines, n), max); };
  if (has(1)) r.comPort = Low8(DropFileNumber(PortDigit(LineOf(lines, 1))));
  if (has(2)) r.connectSpeed = number(2);
  if (has(4)) r.nodeNumber = Low8(number(4));
  if (has(5)) r.maxPortSpeed = number(5);
  if (has(10)) r.fullName = text(10, 30);
  if (has(11)) r.location = text(11, 30);
  if (has(12)) r.phoneNumber = text(12, 12);
  if (has(14)) r.password = text(14, 30);
  if (has(15)) r.securityLevel = Low16(number(15));
  if (has(19)) r.minutesLeft = number(19);
  // The whole line must be "GR" in either case; a trailing blank makes it false, since blanks are
  // not trimmed for flags.
  if (has(20)) r.ansiGraphics = DropFileBoolean(LineOf(lines, 20), "GR");
  if (has(26)) r.userRecordNumber = Low16(number(26));
  if (has(28)) r.totalUploads = Low16(number(28));
  if (has(29)) r.totalDownloads = Low16(number(29));
  if (has(30)) r.downloadBytesToday = Wrap32(int64_t{number(30)} * 1000);
  if (has(31)) r.maxDownloadBytesPerDay = Wrap32(int64_t{number(31)} * 1000);
  if (has(34)) r.bbsDirectory = text(34, 255);
  if (has(38)) r.errorCorrecting = DropFileBoolean(LineOf(lines, 38), "Y");
  // The file gives minutes and the record holds seconds, so 15 becomes 900.
  if (has(42)) r.timeCreditSeconds = Wrap32(int64_t{number(42)} * 60);
  if (has(46)) r.maxDownloadsPerDay = Low16(number(46));
  if (has(47)) r.downloadsToday = Low16(number(47));
  if (has(48)) r.totalUploadKilobytes = number(48);
  if (has(49)) r.totalDownloadKilobytes = number(49);
  // "JANE DOE" gives "JANE". Without a blank, find returns npos and substr takes the whole name.
  // This must follow the assignment of fullName above.
  r.firstName = r.fullName.substr(0, r.fullName.find(' '));
  // No line of this layout is read into these fields, so they are reset even when the record
  // passed in held other values.
  r.sfLine8 = 0;
  r.sfLine14 = 0;
  r.sfLine15 = 0;
  r.openAtConnectSpeed = false;
  r.sfLine17 = false;
  r.sfLine18 = false;
  r.sfLine22 = 0;
  r.sfLine23 = 0;
}

std::string DropFileNamesLookedFor() {
  std::string names;
  for (const DropFileName& candidate : kDropFileNames) {
    names += (names.empty() ? "" : ", ") + std::string(candidate.name);
  }
  return names;
}

bool Door32FilePresent(pc::dos::FileSystem& files, std::string_view directory) {
  pc::dos::FindData found;
  // Leaving out the directory bit keeps a directory named DOOR32.SYS from counting as the file.
  constexpr uint8_t kFilesOnly = kAnyAttribute & ~pc::dos::kDirectory;
  return files.FindFirst(DirectoryWithSlash(directory) + "DOOR32.SYS", kFilesOnly, found) ==
         pc::dos::kOk;
}

uint8_t LoadDropFile(pc::dos::FileSystem& files, std::string_view directory, CallerRecord& record,
                     DropFileSource& source) {
  std::string base = DirectoryWithSlash(directory);
  const DropFileName* chosen = FindDropFile(files, base);
  // On this return neither the record nor the source has been changed.
  if (chosen == nullptr) return kNoDropFile;
  std::string path = base + std::string(chosen->name);
  // Only the stored path is cut to 79 characters; the file is opened through the full one.
  source.dropFilePath = path.substr(0, kDropFilePathLength);
  source.dropFileIsSpitfire = chosen->spitfire;

  std::vector<std::string> lines;
  int wanted = chosen->spitfire ? kSpitfireDropFileLines : kDoorSysLines;
  uint8_t result = ReadDropLines(files, path, wanted, lines);
  if (chosen->spitfire) {
    ParseSpitfireLines(lines, record);
  } else {
    ParseDoorSysLines(lines, record);
  }
  // The lines can be moved only now, since the parsers read them. The copy of the record is taken
  // after parsing, so it also holds the start values of fields that no line filled.
  source.linesAsRead = std::move(lines);
  source.loaded = record;
  return result;
}

}  // namespace bbs
