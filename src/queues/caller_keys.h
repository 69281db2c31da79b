#pragma once

#include <cstdint>
#include <string_view>

#include "queues/queue_floor.h"

namespace queues {

// The pause after every "Press any key to continue....": up to `seconds` for
// one key (not used), on the line or, in a local run, at the console.
void WaitForAnyKey(QueueFloor& floor, int seconds);

// One key for a question: the console's in a local run, otherwise one byte
// from the line within 180 seconds; silence ends the door (reason 7). It
// restarts no timer and does not look at the time left.
uint8_t ReadOneKey(QueueFloor& floor);

// One key, upper-cased, read until it is one of `accepted`; others are
// ignored without a word.
uint8_t ReadOneOf(QueueFloor& floor, std::string_view accepted);

// "  MORE: <S>top, <N>onStop, < ENTER > to continue?", answered with S, N or
// Enter, then erased so that the next line starts where it stood.
uint8_t MorePrompt(QueueFloor& floor);

// The paging of a listing: call AfterLine once each line is written.
class Pager {
 public:
  // The counter's start sets the first page's length: the prompt comes once
  // it has passed 22.
  Pager(QueueFloor& floor, int firstCount) : floor_(floor), counter_(firstCount) {}
  // False when the caller chose to stop: nothing more is to be written.
  bool AfterLine();

 private:
  QueueFloor& floor_;
  int counter_;
  bool nonStop_ = false;
};

// "     Press any key to continue...." (blinking yellow, then bright white),
// without line end.
void SendPressAnyKey(QueueFloor& floor);

}  // namespace queues
