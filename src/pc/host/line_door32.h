#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc::host {

// What a BBS's DOOR32.SYS says of the caller's line: its first three lines.
// The rest of the file is the caller's record, which the program reads from
// its own drop file.
struct Door32Line {
  enum class CommType { kLocal = 0, kSerial = 1, kTelnet = 2 };
  CommType commType = CommType::kLocal;
  int handle = -1;        // a descriptor inherited from the BBS
  uint32_t baudRate = 0;  // the connect speed
};

// Why a DOOR32.SYS cannot be used: the line of the file (1..3) and the reason.
struct Door32Problem {
  int line = 0;
  std::string text;
};

// The file name BBSes use; matched in any case.
inline constexpr std::string_view kDoor32FileName = "DOOR32.SYS";

// Reads the line description from the file's text (CR LF or LF lines).
// Lines past the third are never needed here, so a file that stops after the
// baud rate still describes its line; one that stops before does not.
std::optional<Door32Line> ParseDoor32Text(std::string_view text, Door32Problem& problem);

// What is wrong with the handle on this host: not open, or not of the kind
// the comm type names (a terminal for serial, a socket for telnet). Empty
// when it can be bound, and always for a local run.
std::string Door32HandleProblem(const Door32Line& line);

// The binding text for the line ("fd N", "fd N telnet"); empty, no line at
// all, for a local run.
std::string Door32Binding(const Door32Line& line);

}  // namespace pc::host
