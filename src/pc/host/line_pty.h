#pragma once

#include <string>

#include "pc/host/line_answer.h"
#include "pc/host/line_binding.h"
#include "pc/host/line_stream.h"

namespace pc::host {

// "pty LINK": a new pseudo-terminal whose other end is reachable at LINK (a
// symbolic link to the slave device). Carrier is "a caller holds LINK open";
// hanging up closes the pseudo-terminal, and raising DTR again makes a new one.
class PtyLine final : public LineBinding {
 public:
  PtyLine(std::string link, int callerWaitMilliseconds);
  ~PtyLine() override;

  // False (with the reason in `error`) when no pseudo-terminal could be made,
  // something other than a symbolic link stands at LINK, or another running
  // door holds LINK.
  bool Open(std::string& error);

  void Service() override;
  std::optional<ReceivedByte> Receive() override;
  bool Transmit(uint8_t value) override;
  bool OutputPending() const override { return stream_.HasHeldOutput(); }
  ModemInputs Inputs() const override;
  void SetOutputs(bool dtr, bool rts) override;
  void AddPollDescriptors(std::vector<pollfd>& fds, bool wantInput) override;
  int Descriptor() const override { return connected_ ? stream_.fd() : -1; }
  bool AwaitingCaller() override { return !connected_ && answer_.Open(); }
  // Removes the link, when it is still this line's.
  void EmergencyRestore() override { RemoveLink(); }
  void FlushHeldOutput(int milliseconds) override { stream_.FlushBlocking(milliseconds); }

  const std::string& slavePath() const { return slavePath_; }

 private:
  bool CallerHoldsSlave() const;
  void NoticeCaller();
  void HangUp();
  void LetCallerReadWhatWasSent();
  void RemoveLink();

  std::string link_;
  int linkLock_ = -1;  // held while this process owns LINK
  std::string slavePath_;
  LineStream stream_;
  AnswerWindow answer_;
  bool connected_ = false;
};

// Why a door may not take LINK: another running door holds it. Empty when
// it may.
std::string PtyLinkProblem(const std::string& link);

}  // namespace pc::host
