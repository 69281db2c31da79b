#pragma once

#include <poll.h>

#include <string>
#include <vector>

namespace pc {

namespace host {
class LineBinding;
}

// The caller's line as a child program sees it: one end of a socket pair is
// the child's standard input and output, and the door moves bytes between
// the other end and the line binding while the child runs. The child so
// reads what was on the way to the door's UART before it started, and the
// line's protocol (telnet) stays between the child and the caller, escaping
// and unescaping, as it is between the UART and the caller; a character set
// does not, as a transfer's bytes are binary. When the caller goes, the
// child's input ends.
class ChildLineRelay {
 public:
  // `heldInput`: bytes that came from the caller and were held on the way
  // (in the UART), for the child before anything the line has now.
  ChildLineRelay(host::LineBinding& line, std::string heldInput);
  ~ChildLineRelay();
  ChildLineRelay(const ChildLineRelay&) = delete;
  ChildLineRelay& operator=(const ChildLineRelay&) = delete;

  // Makes the socket pair; false (errno set) when it cannot be had.
  bool Open();
  // The child's end, blocking, for its standard input and output.
  int childDescriptor() const { return childEnd_; }
  // Once the child has its copy.
  void CloseChildEnd();

  // The descriptors whose readiness calls for Pump.
  void AddPollDescriptors(std::vector<pollfd>& fds) const;
  // Moves what is ready each way, without blocking. True when it stopped
  // with more ready to move: the wait must then not sleep.
  bool Pump();
  // The caller has gone (carrier lost): the child's input has ended.
  bool callerGone() const { return callerGone_; }
  // The child has ended: what it wrote and the line has not yet taken goes
  // out, for up to the given time. What it did not read is dropped.
  void Finish(int milliseconds);

 private:
  bool MoveToChild();
  bool MoveToCaller();
  bool TakeFromChild();
  void NoticeCallerGone();

  host::LineBinding& line_;
  int relayEnd_ = -1;
  int childEnd_ = -1;
  std::string toChild_;  // from the caller, not yet taken by the socket
  size_t toChildSent_ = 0;
  std::string toCaller_;  // from the child, not yet taken by the line
  size_t toCallerSent_ = 0;
  bool childOutputEnded_ = false;
  bool callerGone_ = false;
};

}  // namespace pc
