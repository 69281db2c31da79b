#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "pc/bios/keyboard.h"
#include "pc/bios/text_screen.h"
#include "pc/host/console_mode.h"
#include "pc/host/console_renderer.h"
#include "pc/host/idle_participant.h"
#include "pc/host/key_decoder.h"
#include "pc/host/terminal_mode.h"

namespace pc::host {

struct ConsoleSetup {
  int inputFd = -1;      // the host keys come from here; -1: no keys
  int outputFd = -1;     // the screen is drawn here; -1: not drawn
  bool rawMode = false;  // put the terminal at inputFd into raw mode
};

// How the machine's console meets the host: [console] mode, or, without it,
// a terminal when standard input and output both are terminals. Headless
// reads keys from standard input unless it is unusable or is the caller's line.
ConsoleSetup ConsoleSetupFor(std::optional<ConsoleMode> mode, bool standardInputIsLine);

// The local console in the host: draws the text screen into the host
// terminal and feeds the host's keys into the BIOS keyboard buffer. When the
// terminal is resized (SIGWINCH) the screen is drawn again in full.
class Console final : public IdleParticipant {
 public:
  // At most this often the terminal is redrawn while the screen keeps changing.
  static constexpr uint64_t kRedrawIntervalMs = 30;

  Console(bios::TextScreen& screen, bios::Keyboard& keyboard, ConsoleSetup setup);
  // Draws what is still pending and puts the terminal back.
  ~Console() override;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void Service() override;
  void AddPollDescriptors(std::vector<pollfd>& fds) override;
  // Draws the screen now.
  void Flush();
  // Clears the terminal and draws every cell (after another program had it).
  void Repaint();
  // The host's key stream has ended (end of file, or the terminal hung up)
  // and every key it gave is in the keyboard buffer.
  bool KeysEnded() const { return keysEnded_ && typedAhead_.empty(); }

 private:
  void ReadKeys(uint64_t nowMs);
  void DeliverKeys();
  void RingBells();
  void Write(std::string_view bytes);
  void StopReading();
  void WatchTerminalSize();
  void TakeTerminalSize();

  bios::TextScreen& screen_;
  bios::Keyboard& keyboard_;
  ConsoleSetup setup_;
  TerminalMode terminal_;
  ConsoleRenderer renderer_;
  KeyDecoder decoder_;
  bool keysEnded_ = false;
  std::deque<bios::KeyStroke> typedAhead_;  // decoded, waiting for room in the buffer
  uint64_t drawnRevision_ = 0;
  bool drawnOnce_ = false;
  uint64_t lastDrawMs_ = 0;
  uint32_t bellsSounded_ = 0;
  bool watchingSize_ = false;  // the output is a terminal, its resizes are followed
};

}  // namespace pc::host
