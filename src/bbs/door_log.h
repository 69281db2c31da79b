#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bbs/listing_line.h"
#include "pc/machine.h"

namespace bbs {

// Marker bytes at the front of a door-log message, telling its kind.
inline constexpr std::string_view kErrorMarker = "\xF0";
inline constexpr std::string_view kDebugMarker = "\xF8";
inline constexpr std::string_view kEventMarker = "\xE8";
inline constexpr std::string_view kUploadMarker = "\xAE\xAA";
inline constexpr std::string_view kDownloadMarker = "\xA9\xAF";
inline constexpr std::string_view kDropFileMarker = "\x15";

// A file the door kept for the SysOp instead of filing it.
struct KeptFile {
  std::string name;    // as it arrived
  uint64_t bytes = 0;  // a directory: the bytes below it
  uint16_t dosDate = 0;
  uint16_t dosTime = 0;
  std::string reason;  // "left by an earlier run", "cannot be filed", ...
  std::string where;   // the path it is kept under
};

// The door log: LOG= when it names something else than the default
// "CALLERS.TMP", otherwise bbsDirectory + "CALLERS.TMP".
std::string DoorLogFileFor(std::string_view logFileName, std::string_view bbsDirectory);

// The BBS's caller log as the door writes it, and the SysOp's message log.
// Every line (and every HEYSYSOP.LOG block) reaches its file in one append,
// so several nodes writing at once never interleave or lose a line.
class DoorLog {
 public:
  explicit DoorLog(pc::Machine& machine) : machine_(machine) {}

  // Empty until start-up has read the configuration; nothing is logged before.
  std::string logFilePath;
  bool DebugMode = false;

  // Eight blanks, up to 80 characters of the message, CR LF. Returns the DOS
  // result (0 = written); callers ignore it.
  uint16_t WriteLogLine(std::string_view message);
  uint16_t WriteLogLine(std::string_view marker, std::string_view text);
  // The marker 0xF8 and the text, only when DebugMode is on.
  void WriteDebugLine(std::string_view text);

  // Appends the four-line block for a SysOp-only upload to
  // systemDirectory + "HEYSYSOP.LOG"; a failure is reported in the door log.
  void WriteSysOpNote(std::string_view systemDirectory, uint8_t nodeNumber,
                      std::string_view fullName, const ListingUpload& upload);

  // Appends the block for a file the door could not place and kept for the
  // SysOp: what it was, its size and time, why, and where it is now.
  void WriteKeptNote(std::string_view systemDirectory, uint8_t nodeNumber, const KeptFile& kept);

 private:
  pc::Machine& machine_;
};

// Appends `text` to the file at `path` in one append, creating the file when
// it does not exist yet and never truncating it. Returns the DOS result.
uint16_t AppendToSharedFile(pc::dos::FileSystem& files, std::string_view path,
                            std::string_view text);

}  // namespace bbs
