#pragma once

#include <string>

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

  // False (with the reason in `error`) when no pseudo-terminal could be made
  // or something other than a symbolic link stands at LINK.
  bool Open(std::string& error);

  void Service() override;
  std::optional<ReceivedByte> Receive() override;
  bool Transmit(uint8_t value) override;
  bool OutputPending() const override { return stream_.HasHeldOutput(); }
  ModemInputs Inputs() const override;
  void SetOutputs(bool dtr, bool rts) override;
  void AddPollDescriptors(std::vector<pollfd>& fds, bool wantInput) override;
  int Descriptor() const override { return connected_ ? stream_.fd() : -1; }
  void FlushHeldOutput(int milliseconds) override { stream_.FlushBlocking(milliseconds); }

  const std::string& slavePath() const { return slavePath_; }

 private:
  bool CallerHoldsSlave() const;
  void NoticeCaller();
  void WaitForCaller();
  void HangUp();
  void LetCallerReadWhatWasSent();
  void RemoveLink();

  std::string link_;
  int waitMilliseconds_;
  std::string slavePath_;
  LineStream stream_;
  bool connected_ = false;
  bool answering_ = true;  // a new caller may be taken (until one came; again after hang-up)
  bool dtr_ = true;
};

}  // namespace pc::host
