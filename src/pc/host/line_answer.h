#pragma once

#include <chrono>

namespace pc::host {

// When a line takes a caller, as a modem answers: only while DTR is up, for
// a bounded time after DTR rose, and once that time has passed not again
// until DTR has dropped and risen. Nothing here waits: the machine's idle
// passes look for the caller while the window is open.
class AnswerWindow {
 public:
  explicit AnswerWindow(int waitMilliseconds) : waitMilliseconds_(waitMilliseconds) {}

  // Every MCR write. True when DTR fell: the line hangs up.
  bool SetDtr(bool dtr);
  // A caller is to be looked for now.
  bool Open();
  // The call was taken, or it ended (DTR dropped): the window closes.
  void Close() { open_ = false; }
  int waitMilliseconds() const { return waitMilliseconds_; }
  bool dtr() const { return dtr_; }

 private:
  using Clock = std::chrono::steady_clock;
  int waitMilliseconds_;
  bool dtr_ = true;
  bool open_ = false;
  bool answeredSinceRise_ = false;  // a window has been given since DTR last rose
  Clock::time_point deadline_;
};

}  // namespace pc::host
