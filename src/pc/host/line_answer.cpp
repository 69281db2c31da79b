/*
 * Keeps the answer window as a flag and a deadline, which Open() checks only when asked.
 */
#include "pc/host/line_answer.h"

namespace pc::host {

bool AnswerWindow::SetDtr(bool dtr) {
  bool wasHigh = dtr_;
  dtr_ = dtr;
  if (!dtr) {
    open_ = false;
    answeredSinceRise_ = false;
    return wasHigh;
  }
  // dtr_ starts true, so the flag decides, not an edge; repeated high writes never move the
  // deadline.
  if (!answeredSinceRise_) {
    answeredSinceRise_ = true;
    open_ = true;
    deadline_ = Clock::now() + std::chrono::milliseconds(waitMilliseconds_);
  }
  return false;
}

bool AnswerWindow::Open() {
  if (open_ && Clock::now() >= deadline_) open_ = false;
  return open_;
}

}  // namespace pc::host
