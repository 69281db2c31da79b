#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hslink {

// Where progress goes: one line at a time, to the door's console.
using Report = std::function<void(std::string_view line)>;

// What both phases share: how long the caller's ZMODEM program may take to
// answer the session this program opens, how long a session may stand still,
// and whether to stop at once (a signal, the door gone).
struct PhaseSettings {
  int answerWaitSeconds = 20;
  std::chrono::seconds quietLimit{60};
  std::function<bool()> stopNow;
};

struct SendResult {
  int sent = 0;
  std::vector<std::string> notSent;  // skipped by the caller, or lost with the session
  bool ok = false;                   // every file went across
  bool lineGone = false;             // the caller hung up
  bool unanswered = false;           // the caller's side never spoke ZMODEM
};

// Sends the files in one ZMODEM session with `szProgram`. A caller whose
// side says nothing in ZMODEM within the answer wait has no receiver.
SendResult SendFiles(const std::string& szProgram, const std::vector<std::string>& hostFiles,
                     const PhaseSettings& phase, const Report& report);

struct ReceiveSettings {
  std::string rzProgram;
  std::filesystem::path uploadDirectory;
  PhaseSettings phase;
  // Where the answer wait began: the end of the send, so that the pause
  // before the receive is part of the wait the caller sees.
  std::chrono::steady_clock::time_point answerWaitFrom = std::chrono::steady_clock::now();
};

struct ReceiveResult {
  std::vector<std::string> placed;
  std::vector<std::string> refused;  // "NAME: why"
  // No file was cut off and the caller is still there. A file refused for
  // its name does not count: the session itself went well.
  bool clean = false;
};

// Receives into a private directory inside the upload directory, then moves
// what came in out of it under safe names (see PlaceReceivedFiles). A file
// that was still coming in when the session broke off is thrown away. The
// receiver starts at once, as ZMODEM terminals start their upload when they
// see it; it is ended, with nothing received, when the caller presses Enter
// or Esc before its program speaks, or says nothing in ZMODEM within the
// answer wait. Names that would leave the receiver's directory are refused
// with one answer, whatever the host holds under them.
ReceiveResult ReceiveFiles(const ReceiveSettings& settings, const Report& report);

}  // namespace hslink
