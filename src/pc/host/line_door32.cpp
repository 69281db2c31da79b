/*
 * Turns the first three lines of a DOOR32.SYS text into a Door32Line, and that into the binding
 * text for the line. ParseDoor32Text splits the text with FirstLines and checks the values in file
 * order through NumberOn, so the first bad line fills the Door32Problem and ends the parse.
 * Door32HandleProblem compares the parsed handle with the descriptors open in this process.
 * Door32Binding does not repeat that check, so a caller that wants it must ask first.
 */
#include "pc/host/line_door32.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <limits>
#include <vector>

namespace pc::host {
namespace {

constexpr size_t kLinesNeeded = 3;
// A value is shown in a message at most this long: the file may be garbage.
constexpr size_t kShownValueLength = 40;

const char* const kLineNames[kLinesNeeded] = {"comm type", "comm handle", "baud rate"};

// The views point into `text`, which must outlive them. Fewer than three come back when the text
// ends early, and a final newline starts no further line: "0", LF, "5", LF gives two. A blank line
// in between still counts as a line.
std::vector<std::string_view> FirstLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (lines.size() < kLinesNeeded && !text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string Shown(std::string_view value) {
  std::string shown(value.substr(0, kShownValueLength));
  if (value.size() > kShownValueLength) shown += "...";
  return "'" + shown + "'";
}

// The number on line `index` (0-based) within 0..largest.
std::optional<int64_t> NumberOn(const std::vector<std::string_view>& lines, size_t index,
                                int64_t largest, Door32Problem& problem) {
  // from_chars skips no leading blanks, and trailing ones would leave `end` short of the value's
  // end, so both are trimmed first.
  std::string_view value = TrimBlanks(lines[index]);
  int64_t number = 0;
  auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), number);
  problem.line = static_cast<int>(index + 1);
  // Catches a number too large for int64_t as well as one that parsed to its end but lies outside
  // the limits. For the comm type (0..2), "3" and "-1" land here, while "2x" stops early and is
  // reported below as not a number.
  if (failure == std::errc::result_out_of_range ||
      (failure == std::errc() && end == value.data() + value.size() &&
       (number < 0 || number > largest))) {
    problem.text = std::string(kLineNames[index]) + " " + Shown(value) + " is out of range (0.." +
                   std::to_string(largest) + ")";
    return std::nullopt;
  }
  if (value.empty() || failure != std::errc() || end != value.data() + value.size()) {
    problem.text = std::string(kLineNames[index]) + " " + Shown(value) + " is not a number";
    return std::nullopt;
  }
  // The line number was set before the outcome was known, so a good value clears it again.
  problem = {};
  return number;
}

bool IsSocket(int fd) {
  struct stat status;
  return fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

}  // namespace

std::optional<Door32Line> ParseDoor32Text(std::string_view text, Door32Problem& problem) {
  std::vector<std::string_view> lines = FirstLines(text);
  if (lines.size() < kLinesNeeded) {
    problem.line = static_cast<int>(lines.size() + 1);
    problem.text = std::string("missing: the file ends before its ") + kLineNames[lines.size()] +
                   " (line " + std::to_string(lines.size() + 1) + ")";
    return std::nullopt;
  }
  std::optional<int64_t> type = NumberOn(lines, 0, 2, problem);
  if (!type) return std::nullopt;
  // The upper limit makes the later cast to int lossless; likewise 0..2 above keeps the comm type
  // within its enumerators.
  std::optional<int64_t> handle = NumberOn(lines, 1, std::numeric_limits<int>::max(), problem);
  if (!handle) return std::nullopt;
  // The speed ends up where the caller's record keeps it, a signed 32 bits.
  std::optional<int64_t> baud = NumberOn(lines, 2, std::numeric_limits<int32_t>::max(), problem);
  if (!baud) return std::nullopt;
  Door32Line line;
  line.commType = static_cast<Door32Line::CommType>(*type);
  line.handle = static_cast<int>(*handle);
  line.baudRate = static_cast<uint32_t>(*baud);
  return line;
}

std::string Door32HandleProblem(const Door32Line& line) {
  if (line.commType == Door32Line::CommType::kLocal) return "";
  std::string handle = "comm handle " + std::to_string(line.handle);
  // F_GETFD only asks for the descriptor's flags, so the probe leaves the descriptor as it was.
  if (fcntl(line.handle, F_GETFD) < 0) return handle + " is not an open descriptor";
  bool terminal = isatty(line.handle) != 0;
  if (line.commType == Door32Line::CommType::kSerial && !terminal) {
    return handle + (IsSocket(line.handle) ? " is a socket" : " is not a terminal") +
           ", but comm type 1 is a serial line";
  }
  if (line.commType == Door32Line::CommType::kTelnet && !IsSocket(line.handle)) {
    return handle + (terminal ? " is a terminal" : " is not a socket") +
           ", but comm type 2 is a telnet socket";
  }
  return "";
}

std::string Door32Binding(const Door32Line& line) {
  switch (line.commType) {
    case Door32Line::CommType::kSerial:
      return "fd " + std::to_string(line.handle);
    case Door32Line::CommType::kTelnet:
      return "fd " + std::to_string(line.handle) + " telnet";
    // A local run has no descriptor to bind.
    default:
      return "";
  }
}

}  // namespace pc::host
