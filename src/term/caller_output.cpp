#include <algorithm>
#include <array>

#include "pc/machine.h"
#include "screen/ansi_interpreter.h"
#include "screen/local_screen.h"
#include "term/key_code.h"
#include "term/serial/port_status.h"
#include "term/serial/serial_port.h"
#include "term/terminal.h"

namespace term {

namespace {

constexpr size_t kMaxText = 255;
// Ten seconds for the modem to take a text; three minutes for a full output
// buffer to drain before the text is tried once more.
constexpr uint32_t kWriteTicks = 182;
constexpr uint32_t kDrainTicks = 3276;
constexpr char kLineEnd[] = "\r\n";
constexpr char kFormFeed = 12;

using LineBuffer = std::array<char, kMaxText>;

// The text and its line end, cut to the longest text there is; on the stack,
// as every line of a listing passes here.
std::string_view WithLineEnd(std::string_view text, LineBuffer& buffer) {
  size_t length = std::min(text.size(), kMaxText);
  std::copy_n(text.begin(), length, buffer.begin());
  for (char c : std::string_view(kLineEnd)) {
    if (length < kMaxText) buffer[length++] = c;
  }
  return std::string_view(buffer.data(), length);
}

}  // namespace

void Terminal::SendText(std::string_view text) {
  text = text.substr(0, kMaxText);
  ShowLocally(text);
  if (Remote()) SendToCaller(text);
}

void Terminal::SendLine(std::string_view text) {
  LineBuffer buffer;
  SendText(WithLineEnd(text, buffer));
}

void Terminal::ClearScreen() {
  local_.ClearAll();
  if (!Remote()) return;
  port_->SendByteTimed(kFormFeed, kWriteTicks);
  if (port_->Reported(serial::kTimeOut)) {
    WriteLocalLine("Timed out clearing remote screen.");
  }
}

void Terminal::WriteLocalText(std::string_view text) {
  local_.Write(text);
}

void Terminal::WriteLocalLine(std::string_view text) {
  LineBuffer buffer;
  WriteLocalText(WithLineEnd(text, buffer));
}

void Terminal::ShowLocally(std::string_view text) {
  // A copy only when there is a bell to take out: most texts have none.
  std::string withoutBells;
  if (NoBeep && text.find(static_cast<char>(kKeyBell)) != std::string_view::npos) {
    withoutBells = text;
    std::erase(withoutBells, static_cast<char>(kKeyBell));
    text = withoutBells;
  }
  if (AnsiEnabled && interpreter_ != nullptr) {
    InterpretLocally(text);
  } else {
    WriteLocalText(text);
  }
}

// Plain stretches of text skip the interpreter and go to the window whole;
// only sequences and form feeds are fed to it character by character.
void Terminal::InterpretLocally(std::string_view text) {
  screen::AnsiInterpreter& interpreter = *interpreter_;
  while (!text.empty()) {
    size_t plain = interpreter.PlainTextLength(text);
    if (plain > 0) {
      local_.Write(text.substr(0, plain));
      text.remove_prefix(plain);
      continue;
    }
    size_t used = 0;
    local_.Apply(interpreter.FeedToAction(text, used));
    text.remove_prefix(used);
  }
}

void Terminal::SendToCaller(std::string_view text) {
  port_->SendStringTimed(text, kWriteTicks);
  switch (port_->PortStatus()) {
    case serial::kTimeOut + serial::kReportOffset:
      // A stalled line costs the caller this text, never the door.
      WriteLocalLine("Timed out doing WRITE to remote screen.");
      break;
    case serial::kBufferOverflow + serial::kReportOffset: {
      port_->DrainOutput(kDrainTicks);
      LineBuffer buffer;
      port_->SendStringTimed(WithLineEnd(text, buffer), kWriteTicks);
      break;
    }
    default:
      break;
  }
}

}  // namespace term
