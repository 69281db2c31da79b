#pragma once

#include "pc/host/line_answer.h"
#include "pc/host/line_binding.h"
#include "pc/host/line_stream.h"

namespace pc::host {

// A line whose caller is one host connection (a socket, or a pseudo-terminal
// a caller holds): carrier while it is up, hang-up by closing it. A caller is answered while the
// answer window is open; after a call ends, a new one is answered only once DTR has dropped and
// risen again, as a modem answers only after the door hung up.
class ConnectionLine : public LineBinding {
 public:
  explicit ConnectionLine(int callerWaitMilliseconds) : answer_(callerWaitMilliseconds) {
    SendOutputThrough(stream_);
  }

  void Service() override;
  std::optional<ReceivedByte> Receive() override;
  ModemInputs Inputs() const override;
  void SetOutputs(bool dtr, bool rts) override;
  void AddPollDescriptors(std::vector<pollfd>& fds, bool wantInput) override;
  int Descriptor() const override { return stream_.fd(); }
  bool AwaitingCaller() override { return !connected() && answer_.Open(); }
  void StopAwaitingCaller() override { answer_.Close(); }
  void FlushHeldOutput(int milliseconds) override { stream_.FlushBlocking(milliseconds); }

  bool connected() const { return stream_.IsOpen(); }

 protected:
  ~ConnectionLine() override;
  // Tries to get a caller, waiting up to the given time; returns the connected
  // descriptor or -1. Called with 0 on idle passes while answering.
  virtual int Answer(int waitMilliseconds) = 0;
  // A line that dials out connects when DTR rises, within the wait, and does
  // not look again on idle passes.
  virtual bool DialsOut() const { return false; }
  // A descriptor that should end the idle wait while answering, or -1.
  virtual int AnswerDescriptor() const { return -1; }
  virtual bool CallIsSocket() const { return true; }
  // DTR rose and a caller is to be looked for: what the line needs first.
  virtual void PrepareToAnswer() {}
  // The call is about to be closed by the door (held bytes already sent).
  virtual void BeforeHangUp() {}
  // The call ended, or DTR dropped without one.
  virtual void CallEnded() {}
  // The line has its caller: a line that listens stops listening.
  virtual void CallTaken() {}
  void TakeCall(int fd, bool isSocket);
  // A caller on two descriptors, neither closed by the line.
  void TakePair(int inFd, int outFd);
  void StopAnswering() { answer_.Close(); }

 private:
  void LookForCaller();
  void HangUp();

  AnswerWindow answer_;
  LineStream stream_;
};

}  // namespace pc::host
