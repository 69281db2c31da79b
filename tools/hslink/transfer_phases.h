#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hslink {

// Where progress goes: one line at a time, to the door's console.
using Report = std::function<void(std::string_view line)>;

struct SendResult {
  int sent = 0;
  std::vector<std::string> notSent;  // skipped by the caller, or lost with the session
  bool ok = false;                   // every file went across
};

// Sends the files in one ZMODEM session with `szProgram`.
SendResult SendFiles(const std::string& szProgram, const std::vector<std::string>& hostFiles,
                     const Report& report);

struct ReceiveSettings {
  std::string rzProgram;
  std::filesystem::path uploadDirectory;
  // How long the caller's program may take to begin sending; a caller who
  // sends nothing in that time has nothing to send.
  int startWaitSeconds = 60;
  // Set by a signal: end the receive at once.
  const std::atomic<bool>* stop = nullptr;
};

struct ReceiveResult {
  std::vector<std::string> placed;
  std::vector<std::string> refused;  // "NAME: why"
  // No file was cut off. A file refused for its name does not count: the
  // session itself went well.
  bool clean = false;
};

// Receives into a private directory inside the upload directory, then moves
// what came in out of it under safe names (see PlaceReceivedFiles). A file
// that was still coming in when the session broke off is thrown away.
ReceiveResult ReceiveFiles(const ReceiveSettings& settings, const Report& report);

}  // namespace hslink
