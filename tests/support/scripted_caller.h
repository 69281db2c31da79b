#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pc/host/line_binding.h"
#include "pc/machine.h"
#include "screen_snapshot.h"

namespace sim {

// The far end of a COM port on the simulated machine, with no host I/O: what
// the door sends is collected, what the caller "types" is fed in as fast as
// the UART takes it, and rules and timed actions run on every virtual Idle
// pass. The caller starts connected: carrier, CTS and DSR up.
//
// The caller's terminal is modelled too: an 80x25 screen that shows every
// byte the caller received as an ANSI terminal would, so a test can act on
// and check what the caller sees, not only the bytes that made it.
class ScriptedCaller {
 public:
  explicit ScriptedCaller(pc::Machine& machine, int com = 1,
                          pc::UartType uart = pc::UartType::k16550A);
  ~ScriptedCaller();
  ScriptedCaller(const ScriptedCaller&) = delete;
  ScriptedCaller& operator=(const ScriptedCaller&) = delete;

  // Once the door's output (from now on) contains `text`, send `reply`.
  // A repeating rule fires again for each later occurrence.
  void WhenReceived(std::string text, std::string reply, bool repeat = false);
  // Once the caller's screen shows `text` (inside one row), send `reply` or
  // run `action`. A repeating rule fires each time the text comes back after
  // it was gone from the screen.
  void WhenScreenShows(std::string text, std::string reply, bool repeat = false);
  void WhenScreenShows(std::string text, std::function<void()> action, bool repeat = false);
  // Sends at once; `errors` (LSR bits: host::kParityError, ...) go with each byte.
  void Send(const std::string& bytes, uint8_t errors = 0);
  void SendAfter(double seconds, std::string bytes);
  // A break on the line: a NUL character with the break bit.
  void SendBreak();

  void HangUp();  // carrier drops, the line goes dead
  void HangUpAfter(double seconds);
  void SetCarrier(bool on);
  void SetCts(bool on);
  void SetDsr(bool on);
  void SetRing(bool on);
  // While false the caller takes no output: the UART's transmitter stays busy.
  void SetReading(bool on);

  // Everything the door sent while the caller was connected.
  const std::string& received() const;
  void ClearReceived();
  size_t pendingInput() const;

  // The caller's screen now, read as the door counts: rows 1..25, columns 1..80.
  ScreenSnapshot screen() const;
  // For EXPECT_TRUE: on failure the message holds what the screen shows.
  ::testing::AssertionResult ScreenShows(
      std::string_view text) const;  // bytes sent but not yet taken by the UART

  bool dtr() const;
  bool rts() const;
  bool hungUpByDoor() const;  // DTR dropped while the caller was connected
  bool breakOn() const;
  pc::host::LineSettings settings() const;

 private:
  struct State;
  class Line;
  std::shared_ptr<State> state_;
};

}  // namespace sim
