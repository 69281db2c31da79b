#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "caller/zmodem_start.h"

namespace caller {

struct AnswerSettings {
  std::filesystem::path downloadDirectory = ".";
  std::vector<std::string> uploads;  // host paths, sent at the first request
  // A download whose file is here in part (a broken session) continues
  // where it stopped instead of being skipped.
  bool resume = false;
};

// Answers the door's ZMODEM sessions as a ZMODEM-capable terminal does: an
// offer is received with rz into the download directory; a request is
// answered with sz and the upload files, once; later requests, or a request
// with nothing to upload, are ended at once (ZFIN) so that the door's program
// does not wait for files that will not come. Progress goes to standard error.
class TransferAnswer {
 public:
  explicit TransferAnswer(AnswerSettings settings);

  // Runs the session on the line and returns when it is over, with the bytes
  // the door sent that the session did not read (the terminal takes them).
  std::string Answer(ZmodemStart kind, int lineFd);

 private:
  std::string Receive(int lineFd);
  std::string Send(int lineFd);

  AnswerSettings settings_;
  bool uploadsSent_ = false;
};

// Ends a session the door's receiver opened, without sending a file: ZFIN,
// the receiver's ZFIN back, then "OO". False when the receiver never answered.
bool EndSessionWithoutFiles(int lineFd);

}  // namespace caller
