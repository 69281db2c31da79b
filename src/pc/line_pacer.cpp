/*
 * Tops up the sending credit from the ticks that have passed on a virtual clock; the first call
 * there just notes the time.
 */
#include "pc/line_pacer.h"

#include <algorithm>

namespace pc {

void LinePacer::Refill(double charactersPerSecond) {
  if (clock_ == nullptr || !clock_->IsVirtual()) {
    credit_ = kHostPassLimit;
    return;
  }
  uint32_t now = clock_->Ticks();
  if (!started_) {
    started_ = true;
    lastTick_ = now;
    return;
  }
  uint32_t elapsed = TicksSince(lastTick_, now);
  lastTick_ = now;
  if (elapsed == 0) return;
  double perTick = charactersPerSecond / kTicksPerSecond;
  // The cap keeps a long pause from turning into a burst: at 10 characters a tick it is 11, at
  // half a character a tick 2.
  credit_ = std::min(credit_ + elapsed * perTick, std::max(1.0, perTick) + 1.0);
}

}  // namespace pc
