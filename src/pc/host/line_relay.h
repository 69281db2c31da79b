#pragma once

#include <poll.h>

#include <memory>
#include <span>
#include <vector>

#include "pc/host/line_layer.h"
#include "pc/host/line_stream.h"

namespace pc::host {

// A program run on a line that speaks a protocol (telnet) cannot be handed
// the socket: it knows nothing of IAC. It gets one end of a socket pair as
// its standard input and output instead, and the relay moves bytes between
// the other end and the line's socket through the line's protocol layers,
// escaping and unescaping; the character set is left out, as a transfer is
// binary. The caller hanging up shuts the program's end, as the socket's
// close would on a raw line.
//
// The machine's wait for the program polls AddPollDescriptors and calls
// Pump whenever one is ready, and Finish once the program has ended.
class LineRelay {
 public:
  // Null when the stream has no protocol layer: the program then takes the
  // line's descriptor itself. The stream's unread input goes to the program
  // first; the stream is not read while the relay lives.
  static std::unique_ptr<LineRelay> For(LineStream& stream);
  ~LineRelay();
  LineRelay(const LineRelay&) = delete;
  LineRelay& operator=(const LineRelay&) = delete;

  // The program's standard input and output.
  int programDescriptor() const { return programEnd_; }
  // Bytes of the caller's the machine held (the UART's FIFO, a buffer):
  // the program reads them before anything still on the socket.
  void HandToProgramFirst(std::span<const uint8_t> bytes) {
    toProgram_.insert(toProgram_.begin(), bytes.begin(), bytes.end());
  }
  // The program holds its end now: the machine's copy is closed.
  void ProgramStarted();
  void AddPollDescriptors(std::vector<pollfd>& fds) const;
  // Moves what is ready both ways, without waiting.
  void Pump();
  // The program has ended: what it wrote still goes to the caller, waiting
  // up to the given time for the socket.
  void Finish(int milliseconds);
  bool callerGone() const { return callerGone_; }

 private:
  LineRelay(int lineFd, LineLayers& layers, int ownEnd, int programEnd);
  void FromCaller();
  void FromProgram();
  void Send(int fd, LineBytes& bytes, bool& gone);
  void CallerHasGone();

  static constexpr size_t kHeldLimit = 65536;
  int lineFd_;
  LineLayers& layers_;
  int ownEnd_;
  int programEnd_;
  LineBytes toProgram_, toCaller_;
  bool callerGone_ = false;
  bool programGone_ = false;
};

}  // namespace pc::host
