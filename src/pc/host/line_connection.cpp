/*
 * Carries calls over one stream: Answer() yields a descriptor, TakeCall attaches it and closes the
 * answer window, and Service moves data until either side hangs up. CallTaken and CallEnded
 * bracket the call for the derived line.
 */
#include "pc/host/line_connection.h"

namespace pc::host {

ConnectionLine::~ConnectionLine() {
  stream_.FlushBlocking(1000);
  stream_.Close();
}

void ConnectionLine::TakeCall(int fd, bool isSocket) {
  MakeNonBlocking(fd);
  stream_.Attach(fd, isSocket);
  answer_.Close();
  CallTaken();
}

void ConnectionLine::TakePair(int inFd, int outFd) {
  stream_.AttachPair(inFd, outFd);
  answer_.Close();
  CallTaken();
}

void ConnectionLine::LookForCaller() {
  // Lines that dial are left out, because SetOutputs makes their one attempt with the full wait.
  if (!AwaitingCaller() || DialsOut()) return;
  int fd = Answer(0);
  if (fd >= 0) TakeCall(fd, CallIsSocket());
}

void ConnectionLine::Service() {
  LookForCaller();
  if (!connected()) return;
  stream_.Flush();
  stream_.CheckPeer();
  // Input already buffered outlives the caller: the stream stays open until it has been read,
  // though Inputs() drops DCD at once.
  if (stream_.PeerGone() && !stream_.HasBufferedInput()) {
    stream_.Close();
    CallEnded();
  }
}

std::optional<ReceivedByte> ConnectionLine::Receive() {
  std::optional<uint8_t> value = stream_.Read();
  if (!value) return std::nullopt;
  return ReceivedByte{*value, 0};
}

ModemInputs ConnectionLine::Inputs() const {
  ModemInputs inputs;
  inputs.cts = true;
  inputs.dsr = true;
  inputs.dcd = connected() && !stream_.PeerGone();
  return inputs;
}

void ConnectionLine::SetOutputs(bool dtr, bool rts) {
  (void)rts;
  if (answer_.SetDtr(dtr)) HangUp();
  if (AwaitingCaller()) PrepareToAnswer();
  LookForCaller();
  if (!DialsOut() || !AwaitingCaller()) return;
  int fd = Answer(answer_.waitMilliseconds());
  if (fd >= 0) TakeCall(fd, CallIsSocket());
  // Closed even when dialing failed, so another attempt needs DTR to drop and rise.
  answer_.Close();
}

void ConnectionLine::HangUp() {
  if (connected()) {
    // Held output gets up to a second, and BeforeHangUp runs while the stream is still open.
    stream_.FlushBlocking(1000);
    BeforeHangUp();
    stream_.Close();
  }
  CallEnded();
}

void ConnectionLine::AddPollDescriptors(std::vector<pollfd>& fds, bool wantInput) {
  if (connected()) {
    stream_.AddPollDescriptor(fds, wantInput);
  } else if (AwaitingCaller() && AnswerDescriptor() >= 0) {
    fds.push_back({static_cast<int>(AnswerDescriptor()), POLLIN, 0});
  }
}

}  // namespace pc::host
