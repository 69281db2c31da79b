#pragma once

#include <string>

#include "pc/host/line_connection.h"

namespace pc::host {

// "pty LINK": a new pseudo-terminal whose other end is reachable at LINK (a
// symbolic link to the slave device). Carrier is "a caller holds LINK open";
// hanging up closes the pseudo-terminal, and raising DTR again makes a new one.
class PtyLine final : public ConnectionLine {
 public:
  PtyLine(std::string link, int callerWaitMilliseconds);
  ~PtyLine() override;

  // False (with the reason in `error`) when no pseudo-terminal could be made,
  // something other than a symbolic link stands at LINK, or another running
  // door holds LINK.
  bool Open(std::string& error);

  // Removes the link, when it is still this line's.
  void EmergencyRestore() override { RemoveLink(); }

  const std::string& slavePath() const { return slavePath_; }

 protected:
  // The master, once a caller holds the slave.
  int Answer(int waitMilliseconds) override;
  bool CallIsSocket() const override { return false; }
  void PrepareToAnswer() override;
  void BeforeHangUp() override { LetCallerReadWhatWasSent(Descriptor()); }
  void CallEnded() override;

 private:
  void LetCallerReadWhatWasSent(int master);
  void RemoveLink();

  std::string link_;
  int linkLock_ = -1;  // held while this process owns LINK
  int master_ = -1;    // while no caller holds the slave
  std::string slavePath_;
};

// Why a door may not take LINK: another running door holds it. Empty when
// it may.
std::string PtyLinkProblem(const std::string& link);

}  // namespace pc::host
