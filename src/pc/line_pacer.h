#pragma once

#include <algorithm>
#include <cstdint>

#include "pc/clock.h"

namespace pc {

// How many characters a line may move in one direction: on a virtual clock as
// many as its speed allows in the time that has passed (a tick at a time, not
// saved up beyond that); on the host clock the host is the pace, so a pass
// moves what the host has, up to a bound that keeps a pass short.
class LinePacer {
 public:
  static constexpr int kHostPassLimit = 4096;

  explicit LinePacer(const Clock* clock) : clock_(clock) {}

  // Credits the time since the last call at the given characters a second.
  void Refill(double charactersPerSecond);
  bool CanMove() const { return credit_ >= 1.0; }
  void Spend() { credit_ -= 1.0; }
  // Nothing to move (or nowhere to put it): a line cannot save up time.
  void Rest() { credit_ = std::min(credit_, 0.0); }

 private:
  const Clock* clock_;
  bool started_ = false;
  uint32_t lastTick_ = 0;
  double credit_ = 0.0;
};

}  // namespace pc
